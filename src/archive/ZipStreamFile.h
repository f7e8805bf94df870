// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CZipStreamFile: an IZipStream over a disk file, either created new for
// writing (never overwriting) or opened for reading.
//
// Every failure after construction is a CError (path, message). Writes go
// through a large buffer; Close flushes and reports a failed write, so a
// writer must call it before treating its output as complete (the
// destructor closes silently).
#pragma once

#include <cstdio>
#include <string>

#include "archive/ZipStream.h"
#include "foundation/FileHandle.h"

class CZipStreamFile : public IZipStream {
public:
    explicit CZipStreamFile(const char* path);
    explicit CZipStreamFile(const std::string& path);
    ~CZipStreamFile() override;
    CZipStreamFile(const CZipStreamFile&) = delete;
    CZipStreamFile& operator=(const CZipStreamFile&) = delete;

    void CreateNew();
    void OpenRead();
    // Flushes and closes; a failed flush or close raises (path, system text).
    void Close();

    bool CanSeek() override;
    bool CanRead() override;
    bool CanWrite() override;
    void Seek(std::int64_t offset, int origin) override;
    std::int64_t Tell() override;
    bool IsEof() override;
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::string GetName() override;
    std::int64_t GetSize() override;

private:
    [[noreturn]] void Fail(const char* message) const;
    [[noreturn]] void FailErrno(int error) const;
    void RequireOpen() const;
    void Open(const char* mode);

    std::string name_;
    CFileHandle file_;
    bool readOnly_ = false;
};
