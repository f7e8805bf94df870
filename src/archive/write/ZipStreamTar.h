// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CZipStreamTar: a readable stream that produces a TAR archive block by
// block while it is read: for each entry an old-style 512-byte header
// (mode 0666, owner and group 0, size, time, checksum, type 0, no ustar
// magic) and the entry's data padded to whole blocks; after the last entry
// the two zero blocks that end the archive.
//
// A file entry gives exactly the size its header states; a file that ends
// sooner fails with (path, "File size changed"). Names must be shorter than
// 100 bytes (name, "Too long"); sizes below 8 GiB ("Too big for the
// archive format").
#pragma once

#include <cstdio>
#include <string>

#include "archive/write/TarFile.h"
#include "archive/ZipNotification.h"
#include "archive/ZipStream.h"
#include "foundation/FileHandle.h"

class CZipStreamTar : public IZipStream {
public:
    explicit CZipStreamTar(const CTarFile_l& entries);
    ~CZipStreamTar() override;
    CZipStreamTar(const CZipStreamTar&) = delete;
    CZipStreamTar& operator=(const CZipStreamTar&) = delete;

    bool CanSeek() override { return false; }
    bool CanRead() override { return true; }
    bool CanWrite() override { return false; }
    void Seek(std::int64_t, int) override;
    std::int64_t Tell() override;
    bool IsEof() override;
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void*, std::size_t) override;
    // The current entry's name; empty before the first entry.
    std::string GetName() override { return currentName_; }
    std::int64_t GetSize() override;

    // File name, files done (entries started), file bytes and file bytes done.
    void GiveProgress(CZipNotification& notification) const;

    // The 512-byte header of an entry of the given name, size and time.
    static void MakeHeader(unsigned char* block, const std::string& name, std::uint64_t size,
                           std::int64_t time);

private:
    void NextBlock();
    // Whole blocks of the open file's data, as many as fit in room.
    std::size_t ReadWholeBlocks(unsigned char* out, std::size_t room);
    void StartEntry();
    void CloseFile();

    CTarFile_l entries_;
    std::size_t next_ = 0;
    int endBlocks_ = 0;  // zero blocks given after the last entry
    unsigned char block_[512];
    std::size_t blockPos_ = 512;
    CFileHandle file_;
    const unsigned char* memory_ = nullptr;
    std::uint64_t left_ = 0;  // data bytes of the current entry still to give
    std::string currentName_;
    std::string currentPath_;
    int started_ = 0;
    std::uint64_t size_ = 0;
    std::uint64_t produced_ = 0;
};
