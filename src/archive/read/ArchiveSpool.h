// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CArchiveSpool: random access to bytes that arrive once, in order, from an
// archive entry: held in memory up to a limit, and in an anonymous
// temporary file (gone when the spool is, even after a crash) beyond it.
// Also opens an existing file for the same reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FileHandle.h"

class CArchiveSpool {
public:
    static constexpr std::uint64_t kDefaultMemoryLimit = std::uint64_t{16} << 20;

    // An empty spool to Append to; name stands for it in messages.
    explicit CArchiveSpool(std::string name, std::uint64_t memoryLimit = kDefaultMemoryLimit);
    // The bytes of an existing file, read in place: (path, system text) when
    // it cannot be opened.
    static CArchiveSpool OpenFile(const std::string& path);

    void Append(const void* data, std::size_t size);
    // Exactly size bytes from offset: (name, "Not enough data") past the end.
    void ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const;
    std::uint64_t GetSize() const { return size_; }
    bool IsInMemory() const { return !file_; }
    const std::string& GetName() const { return name_; }

private:
    std::string name_;
    std::uint64_t memoryLimit_;
    std::uint64_t size_ = 0;
    std::vector<unsigned char> memory_;
    CFileHandle file_;
};
