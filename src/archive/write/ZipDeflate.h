// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CZipDeflate: compresses the entries of one ZIP archive on worker threads
// (CChunkDeflate), several entries in flight at once, and hands each
// entry's deflate data on in entry order, computing its CRC-32 on the way.
// The bytes do not depend on the number of threads.
#pragma once

#include <cstdint>
#include <functional>

#include "archive/write/ChunkDeflate.h"
#include "archive/write/ZipFlags.h"
#include "archive/ZipNotification.h"
#include "archive/ZipStream.h"

// The libdeflate level of a ZIP entry level (0 to 9). Levels 8 and 9, the
// "maximum" of the header's bit flag, compress at kZipBestLevel; 0 stores.
int ZipEngineLevel(int level);

struct zip_deflate_result_s {
    std::uint32_t crc32 = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;  // bytes actually read from the source
    std::uint64_t written = 0;           // bytes handed on, also when cancelled
    bool cancelled = false;
};

// Where an entry's deflate data goes, called on the saving thread in entry
// order. Only data is required.
struct zip_entry_output_s {
    // Before the first bytes; `whole` holds the entry's result when those
    // bytes are all of it, else it is null.
    std::function<void(const zip_deflate_result_s* whole)> start;
    std::function<void(const unsigned char* data, std::size_t size)> data;
    std::function<void(const zip_deflate_result_s& result)> end;
};

class CZipDeflate {
public:
    static constexpr std::size_t kPiece = CChunkDeflate::kChunk;

    explicit CZipDeflate(unsigned threads = DeflateThreadCount());

    // Reads source to its end and queues its compression at the flags'
    // level; the output reaches `output` in order, possibly during later
    // calls. With a notification: task "Deflating" and the source's name
    // while its output is written, file bytes done and total bytes done
    // advanced as compressed chunks are written, cancel polled per piece
    // read. Returns false when it saw a cancel: the entries before it are
    // completed, this one's deflate data is ended at once and its result
    // has CRC-32 and compressed size 0. Errors are (source name,
    // "CZipDeflate::Compress", inner message), also when raised by the
    // output of the entry.
    bool Compress(IZipStream& source, const CZipFlags& flags, CZipNotification* notification,
                  zip_entry_output_s output);
    // Runs action once everything queued before it has been handed on.
    void Then(std::function<void()> action) { deflate_.Then(std::move(action)); }
    // Hands everything queued on.
    void Flush() { deflate_.Flush(); }

    // The whole deflate data of a block of memory, compressed at once.
    static std::vector<unsigned char> CompressMemory(const void* data, std::size_t size, int level);

private:
    bool Run(IZipStream& source, const CZipFlags& flags, CZipNotification* notification,
             zip_entry_output_s output);

    CChunkDeflate deflate_;
};
