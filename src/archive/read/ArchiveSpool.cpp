// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/read/ArchiveSpool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "foundation/Error.h"
#include "foundation/TempFiles.h"

namespace {

// Holds the bytes either in memory_ or in file_; a set file_ is what tells Append and ReadAt where
// to look. Append fills memory_ until the next piece would pass the limit, then moves everything
// to an anonymous file, and ReadAt serves a range from whichever is in use. OpenFile starts with
// file_ already set. System failures go through FailErrno, which falls back to EIO when errno is
// 0.
[[noreturn]] void FailErrno(const std::string& name) {
    throw CError::System(name, errno ? errno : EIO);
}

// An unnamed file in the temporary folder, removed by the system when
// closed.
std::FILE* AnonymousFile(const std::string& name) {
    const int fd = CreateAnonymousFile(name);
    std::FILE* file = ::fdopen(fd, "w+b");
    if (!file) {
        ::close(fd);
        FailErrno(name);
    }
    return file;
}

}  // namespace

CArchiveSpool::CArchiveSpool(std::string name, std::uint64_t memoryLimit)
    : name_(std::move(name)), memoryLimit_(memoryLimit) {}

CArchiveSpool CArchiveSpool::OpenFile(const std::string& path) {
    CArchiveSpool spool(path, 0);
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) FailErrno(path);
    spool.file_.reset(file);
    struct stat st {};
    if (::fstat(::fileno(file), &st) != 0) FailErrno(path);
    if (!S_ISREG(st.st_mode)) throw CError::File(path, "Not a regular file");
    spool.size_ = static_cast<std::uint64_t>(st.st_size);
    return spool;
}

void CArchiveSpool::Append(const void* data, std::size_t size) {
    if (size == 0) return;
    // size_ is still the old count here, so a total equal to the limit stays in memory: with a
    // limit of 10, 6 + 4 stays and 6 + 5 moves out.
    if (!file_ && size_ + size > memoryLimit_) {
        file_.reset(AnonymousFile(name_));
        if (!memory_.empty() && std::fwrite(memory_.data(), 1, memory_.size(), file_.get()) != memory_.size())
            FailErrno(name_);
        std::vector<unsigned char>().swap(memory_);
    }
    if (file_) {
        // ReadAt moves the shared file position, so each write must first seek back to the end.
        if (std::fseek(file_.get(), 0, SEEK_END) != 0 || std::fwrite(data, 1, size, file_.get()) != size)
            FailErrno(name_);
    } else {
        const auto* bytes = static_cast<const unsigned char*>(data);
        memory_.insert(memory_.end(), bytes, bytes + size);
    }
    size_ += size;
}

void CArchiveSpool::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
    // Comparing size with what is left after offset, not offset + size with size_, keeps a huge
    // size from wrapping past the test.
    if (offset > size_ || size > size_ - offset) throw CError(name_, "Not enough data");
    if (size == 0) return;
    if (!file_) {
        std::memcpy(buffer, memory_.data() + offset, size);
        return;
    }
    errno = 0;
    if (::fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET) != 0) FailErrno(name_);
    if (std::fread(buffer, 1, size, file_.get()) != size) {
        if (std::ferror(file_.get())) FailErrno(name_);
        throw CError(name_, "Not enough data");
    }
}
