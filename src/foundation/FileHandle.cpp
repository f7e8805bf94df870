// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "foundation/FileHandle.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/Error.h"

// Opens and closes the owned streams and descriptors; Close empties the owner before closing, so a
// throw leaves nothing for the destructor to close again.
CFileHandle CFileHandle::Open(const std::string& path, const char* mode) {
    return CFileHandle(std::fopen(path.c_str(), mode));
}

void CFileHandle::reset(std::FILE* file) {
    if (file_ && file_ != file) std::fclose(file_);
    file_ = file;
}

void CFileHandle::Close(const std::string& label) {
    std::FILE* file = release();
    if (!file) return;
    const bool failed = std::ferror(file) != 0;
    // Clears any stale errno, so that an earlier write error followed by a clean fclose is
    // reported as EIO.
    errno = 0;
    if (std::fclose(file) != 0 || failed) throw CError::System(label, errno ? errno : EIO);
}

void CFileDescriptor::reset(int fd) {
    if (fd_ >= 0 && fd_ != fd) ::close(fd_);
    fd_ = fd;
}

void CFileDescriptor::Close(const std::string& label) {
    const int fd = release();
    if (fd >= 0 && ::close(fd) != 0) throw CError::System(label, errno);
}
