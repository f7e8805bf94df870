// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/ZipStreamFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "foundation/Error.h"
#include "foundation/NewFile.h"

namespace {
// Implements the archive stream interface over a buffered stdio file that is named at construction
// and opened later by CreateNew or OpenRead. Transfers and positioning first check that the file
// is open, and failures become errors carrying its path. errno is cleared before the stdio calls
// so that a stale value is not reported.
constexpr std::size_t kFileBuffer = 1 << 18;

std::string CheckedPath(const char* path) {
    if (!path) throw CError("File name neeeded");
    if (!*path) throw CError("File name needed");
    return path;
}
}  // namespace

CZipStreamFile::CZipStreamFile(const char* path) : name_(CheckedPath(path)) {}
CZipStreamFile::CZipStreamFile(const std::string& path) : name_(CheckedPath(path.c_str())) {}

CZipStreamFile::~CZipStreamFile() = default;

void CZipStreamFile::Fail(const char* message) const { throw CError::File(name_, message); }
// A stdio call can fail without setting errno; the 0 left from clearing it is then reported as
// EIO.
void CZipStreamFile::FailErrno(int error) const { throw CError::System(name_, error ? error : EIO); }

void CZipStreamFile::RequireOpen() const {
    if (!file_) Fail("Stream not open");
}

void CZipStreamFile::Open(const char* mode) {
    if (file_) Fail("Stream already open");
    errno = 0;
    std::FILE* file = std::fopen(name_.c_str(), mode);
    if (!file) {
        if (errno == EEXIST) Fail("File exists");
        FailErrno(errno);
    }
    // The buffer must be set before the first read or write on the stream.
    std::setvbuf(file, nullptr, _IOFBF, kFileBuffer);
    file_.reset(file);
}

void CZipStreamFile::CreateNew() {
    if (file_) Fail("Stream already open");
    errno = 0;
    // Exclusive: never an existing file, never through a symbolic link.
    std::FILE* file = CreateNewStream(name_);
    if (!file) {
        if (errno == EEXIST) Fail("File exists");
        FailErrno(errno);
    }
    std::setvbuf(file, nullptr, _IOFBF, kFileBuffer);
    file_.reset(file);
    readOnly_ = false;
}

void CZipStreamFile::OpenRead() {
    Open("rb");
    readOnly_ = true;
}

void CZipStreamFile::Close() {
    file_.Close(name_);
}

bool CZipStreamFile::CanSeek() { return static_cast<bool>(file_); }
bool CZipStreamFile::CanRead() { return static_cast<bool>(file_); }
bool CZipStreamFile::CanWrite() { return file_ && !readOnly_; }

void CZipStreamFile::Seek(std::int64_t offset, int origin) {
    RequireOpen();
    // An origin other than 1 or 2 counts from the start.
    const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    errno = 0;
    if (::fseeko(file_.get(), static_cast<off_t>(offset), whence) != 0) FailErrno(errno);
}

std::int64_t CZipStreamFile::Tell() {
    RequireOpen();
    errno = 0;
    const off_t position = ::ftello(file_.get());
    if (position < 0) FailErrno(errno);
    return position;
}

bool CZipStreamFile::IsEof() {
    RequireOpen();
    // True only once a read has run into the end. After a read that took exactly the last byte it
    // is still false, and the next read returns 0.
    return std::feof(file_.get()) != 0;
}

std::size_t CZipStreamFile::Read(void* buffer, std::size_t count) {
    RequireOpen();
    errno = 0;
    // A short count alone is not an error: it means the end of the file unless ferror is set.
    const std::size_t got = std::fread(buffer, 1, count, file_.get());
    if (std::ferror(file_.get())) FailErrno(errno);
    return got;
}

std::size_t CZipStreamFile::Write(const void* buffer, std::size_t count) {
    RequireOpen();
    // An empty write succeeds even on a file opened for reading.
    if (count == 0) return 0;
    if (readOnly_) Fail("Stream is read only");
    errno = 0;
    const std::size_t put = std::fwrite(buffer, 1, count, file_.get());
    if (put != count || std::ferror(file_.get())) FailErrno(errno);
    return put;
}

std::string CZipStreamFile::GetName() { return name_; }

std::int64_t CZipStreamFile::GetSize() {
    struct stat st;
    // Asks by path, so the file need not be open; bytes still in the stdio buffer are not counted.
    if (::stat(name_.c_str(), &st) != 0) FailErrno(errno);
    return st.st_size;
}
