// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Owners of an open file: a buffered stream (CFileHandle) or a descriptor
// (CFileDescriptor), closed when the owner goes.
//
// Closing in the destructor cannot report anything, which is right for a
// file that was only read, or one whose write already failed. A file whose
// written bytes matter is closed with Close, which reports the failure of
// the last write-back (a full disk, a quota) naming the file.
#pragma once

#include <cstdio>
#include <string>

class CFileHandle {
public:
    CFileHandle() = default;
    explicit CFileHandle(std::FILE* file) : file_(file) {}
    ~CFileHandle() { reset(); }
    CFileHandle(CFileHandle&& other) noexcept : file_(other.release()) {}
    CFileHandle& operator=(CFileHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;

    // fopen's stream, or an empty handle with errno set.
    static CFileHandle Open(const std::string& path, const char* mode);

    std::FILE* get() const { return file_; }
    explicit operator bool() const { return file_ != nullptr; }
    std::FILE* release() {
        std::FILE* file = file_;
        file_ = nullptr;
        return file;
    }
    // Closes the stream held, without a word on failure, and holds file.
    void reset(std::FILE* file = nullptr);

    // Closes the stream; a write error met before or while closing throws
    // CError(label, system error). The handle is empty afterwards either way.
    void Close(const std::string& label);

private:
    std::FILE* file_ = nullptr;
};

class CFileDescriptor {
public:
    CFileDescriptor() = default;
    explicit CFileDescriptor(int fd) : fd_(fd) {}
    ~CFileDescriptor() { reset(); }
    CFileDescriptor(CFileDescriptor&& other) noexcept : fd_(other.release()) {}
    CFileDescriptor& operator=(CFileDescriptor&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

    // Closes the descriptor; a failure throws CError(label, system error).
    void Close(const std::string& label);

private:
    int fd_ = -1;
};
