// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CZipStreamUmod: a readable stream that produces a UMOD installer package
// while it is read: the items' data back to back, the directory (the entry
// count, then per item its name with a length that counts the closing zero
// byte, offset, size and flags) and a 20-byte trailer (magic 0x9FE3C5A3,
// directory offset, total size, version 1, the installer's CRC-32 of every
// byte before the trailer).
//
// Files are read when their turn comes, straight into the caller's buffer;
// a file that no longer has the size it had when added fails the read with
// (path, "File size changed"). Reads of any size are served in full until
// the package ends.
#pragma once

#include <cstdio>
#include <vector>

#include "archive/UmodCrc32.h"
#include "archive/write/UmodItem.h"
#include "archive/ZipStream.h"
#include "foundation/FileHandle.h"

class CZipStreamUmod : public IZipStream {
public:
    CZipStreamUmod() = default;
    ~CZipStreamUmod() override;
    CZipStreamUmod(const CZipStreamUmod&) = delete;
    CZipStreamUmod& operator=(const CZipStreamUmod&) = delete;

    // Reads the file's size now: (path, system error text) when it cannot.
    void AddFile(const std::string& path, const std::string& name, std::int32_t flags);
    // The bytes are not copied.
    void AddMemory(const void* data, std::int64_t size, const std::string& name, std::int32_t flags);
    const CUmodItem_l& GetItems() const { return items_; }

    bool CanSeek() override { return false; }
    bool CanRead() override { return true; }
    bool CanWrite() override { return false; }
    void Seek(std::int64_t, int) override;
    std::int64_t Tell() override;
    bool IsEof() override { return phase_ == kFinished; }
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void*, std::size_t) override;
    // The item whose data or directory entry comes next, else "UMOD stream".
    std::string GetName() override;
    // The whole package, trailer included; known before reading.
    std::int64_t GetSize() override;

    // The compact index encoding of a non-negative value.
    static void PutCompactIndex(std::vector<unsigned char>& out, std::uint64_t value);

private:
    enum Phase { kData, kDirectory, kTrailer, kFinished };

    void Append(CUmodItem item);
    void Settle();
    std::size_t ReadData(unsigned char* out, std::size_t count);
    void CloseFile();

    CUmodItem_l items_;
    std::size_t current_ = 0;
    Phase phase_ = kData;
    bool started_ = false;
    CFileHandle file_;
    std::int64_t given_ = 0;  // bytes of the current item's data given out
    std::vector<unsigned char> pending_;
    std::size_t pendingPos_ = 0;
    bool pendingIsEntry_ = false;  // pending_ holds the current item's directory entry
    CUmodCrc32 crc_;
    std::uint32_t version_ = 1;
};
