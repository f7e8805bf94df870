// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "platform/FileStatus.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

// Takes a snapshot of a path's status from statx, or from stat where the kernel lacks it. The kind
// tests read the stored mode, so later changes to the file do not show.
std::optional<CFileStatus> CFileStatus::Query(const std::string& path) {
    CFileStatus status;
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        status.size_ = sx.stx_size;
        status.modified_ = static_cast<std::time_t>(sx.stx_mtime.tv_sec);
        status.accessed_ = static_cast<std::time_t>(sx.stx_atime.tv_sec);
        status.changed_ = static_cast<std::time_t>(sx.stx_ctime.tv_sec);
        // The kernel sets this bit only when it filled in a birth time; without the test a missing
        // one would pass for the start of 1970.
        if (sx.stx_mask & STATX_BTIME) status.created_ = static_cast<std::time_t>(sx.stx_btime.tv_sec);
        status.mode_ = sx.stx_mode;
        return status;
    }
    // Only a missing system call leads on to stat; an error such as ENOENT is an answer about the
    // path.
    if (errno != ENOSYS) return std::nullopt;
    // Kernels without statx: the classic query, which knows no birth time.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    status.size_ = static_cast<std::uint64_t>(st.st_size);
    status.modified_ = st.st_mtime;
    status.accessed_ = st.st_atime;
    status.changed_ = st.st_ctime;
    status.mode_ = st.st_mode;
    return status;
}

bool CFileStatus::IsDirectory() const { return S_ISDIR(mode_); }
bool CFileStatus::IsRegular() const { return S_ISREG(mode_); }
