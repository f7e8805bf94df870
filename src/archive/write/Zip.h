// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CZip: builds a ZIP archive as a list of entries and writes it to a file or
// to any writable stream.
//
// Entries come from a file (compressed while saving), a block of memory
// (compressed when added) or a readable stream (compressed while saving; it
// must stay alive and unread until Save ends). Every entry uses deflate
// (method 8), level 0 included. A seekable destination gets its local
// headers rewritten with CRC-32 and sizes; any other gets a data descriptor
// after each streamed entry (bit flag 0x0008).
//
// Values that do not fit the format's fields (entries or offsets of 4 GiB
// or more, more than 65534 entries, names or comment over 65535 bytes)
// are refused before they are written, with the entry's name and the
// format's limit ("NAME : too big for a ZIP: at most 4 GiB − 2 per file").
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/write/ZipFlags.h"
#include "archive/ZipNotification.h"
#include "archive/write/ZipRecords.h"
#include "archive/ZipStream.h"

class CZipDeflate;
struct zip_deflate_result_s;

// The compressed data of an entry (held only for memory entries) and a
// reference into another archive, unused here.
class CZipFileData {
public:
    std::uint64_t GetSize() const { return std::max<std::uint64_t>(data.GetLength(), referenceLength); }

    CZipDataField data;
    CZipDataField referenceName;
    std::uint32_t referenceOffset = 0;
    std::uint32_t referenceLength = 0;
};

// One entry as it will be written.
class CZipFileBlock {
public:
    // Local header, data (its compressed size) and descriptor if flagged.
    std::uint64_t GetSize() const;
    bool IsCompressed() const { return !sourceStream && !sourcePath; }

    IZipStream* sourceStream = nullptr;
    std::optional<std::string> sourcePath;
    CZipLocalFileHeader localHeader;
    CZipFileData fileData;
    CZipDataDescriptor dataDescriptor;
    CZipFlags flags;
};
using CZipFileBlock_l = std::vector<CZipFileBlock>;

class CZipCentralDir {
public:
    CZipFileHeader_l headers;
    CZipDigitalSignature digitalSignature;
    CZipEOCD eocd;
};

class CZip {
public:
    CZip() = default;

    // Reads the file's size and modification time now; a status that cannot
    // be read fails with (path, system error text) and adds nothing.
    void AddFile(const CZipFlags& flags, const std::string& path, const std::string& name);
    // Compresses the data at once (always at level 8; the flags still set the
    // header's bit flag); the data is not kept.
    void AddMemory(const CZipFlags& flags, const void* data, std::size_t length, const std::string& name);
    void AddStream(const CZipFlags& flags, IZipStream& stream, std::int64_t size, const std::string& name);
    // Makes room for this many entries in all, so that a long list of
    // entries is not copied as it grows.
    void Reserve(std::size_t entries);
    // Removes every entry whose name equals name exactly.
    void Remove(const std::string& name);
    void SetComment(const std::string& text);

    // Creates the file (never overwriting) and writes the archive into it.
    // On failure the partial file stays for the caller to delete.
    void Save(const std::string& path, CZipNotification* notification);
    void Save(IZipStream& dest, CZipNotification* notification);

    const CZipFileBlock_l& GetBlocks() const { return blocks_; }
    // Offsets and sizes as they stand (brought up to date on request).
    const CZipCentralDir& GetCentralDir() const;

private:
    CZipFileBlock& Append(const CZipFlags& flags, const std::string& name, std::uint64_t size,
                          std::time_t time);
    void UpdateCentralDir() const;
    bool WriteStreamed(CZipFileBlock& block, IZipStream& dest, std::uint64_t& position,
                       std::vector<std::uint64_t>& starts, CZipDeflate& deflater,
                       CZipNotification* notification);
    static void SetResult(CZipLocalFileHeader& local, const zip_deflate_result_s& result);

    CZipFileBlock_l blocks_;
    // Derived from the blocks; recomputed once when asked for after a change,
    // so that adding entries stays linear in their number.
    mutable CZipCentralDir centralDir_;
    mutable bool centralDirStale_ = false;
    std::unordered_map<std::string, std::size_t> nameCounts_;  // entries per name
};
