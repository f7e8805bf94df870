// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CZipDeflate: streams one source through raw deflate into a ZIP archive,
// computing the CRC-32 on the way. The deflate work runs in chunks on worker
// threads (CChunkDeflate) kept for every entry the object compresses; the
// bytes do not depend on the number of threads.
#pragma once

#include <cstdint>
#include <vector>

#include "archive/ChunkDeflate.h"
#include "archive/ZipFlags.h"
#include "archive/ZipNotification.h"
#include "archive/ZipStream.h"

struct zip_deflate_result_s {
    std::uint32_t crc32 = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;  // bytes actually read from the source
    std::uint64_t written = 0;           // bytes written to the destination, also when cancelled
    bool cancelled = false;
};

class CZipDeflate {
public:
    static constexpr std::size_t kPiece = CChunkDeflate::kChunk;

    explicit CZipDeflate(unsigned threads = DeflateThreadCount());
    // Compresses source to its end into dest. With a notification: task
    // "Deflating" and the source's name while it runs, file bytes done and
    // total bytes done advanced as compressed chunks are written, cancel
    // polled per piece read. A cancelled entry's deflate data is ended at
    // once and it yields CRC-32 and compressed size 0. Errors are (source
    // name, "CZipDeflate::Compress", inner message).
    zip_deflate_result_s Compress(IZipStream& source, IZipStream& dest, const CZipFlags& flags,
                                  CZipNotification* notification);

private:
    zip_deflate_result_s Run(IZipStream& source, IZipStream& dest, const CZipFlags& flags,
                             CZipNotification* notification);

    CChunkDeflate deflate_;
    std::vector<unsigned char> in_;
};
