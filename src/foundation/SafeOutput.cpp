// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "foundation/SafeOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "foundation/Error.h"
#include "foundation/NewFile.h"

namespace {

// Writes a file under a temporary sibling name and moves it onto the target once it is complete.
// The constructor creates the sibling, Write or Stream fill it, Finish flushes and closes it, and
// Commit, which runs Finish if needed, gives it the target's name. path_ tracks ownership: while
// it is set the destructor removes that file, and Commit or Abandon clears it. Failures of the
// system calls after creation mostly go through Abandon, which cleans up before it throws. g_fault
// is shared by all outputs of the process and lets a test make chosen calls fail.
std::atomic<SafeOutputFault> g_fault{nullptr};

// The errno a test makes call fail with, or 0.
int Fault(const char* call) {
    // Loaded once, so the pointer tested is the one called even if another thread resets it in
    // between.
    const SafeOutputFault fault = g_fault.load();
    return fault ? fault(call) : 0;
}

// fsync, unless a test fails it: 0 or errno.
int Sync(int fd) {
    if (const int error = Fault("fsync")) return error;
    return ::fsync(fd) == 0 ? 0 : errno;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "a.ini" gives ".", "/a.ini" gives "/" and "/x/a.ini" gives "/x"; without the middle case a
    // file in the root would give an empty folder name.
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void SetSafeOutputFault(SafeOutputFault fault) {
    g_fault = fault;
}

std::string ReplacedFile(const std::string& path, std::optional<struct stat>& old) {
    namespace fs = std::filesystem;
    std::string target = path;
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        const fs::path resolved = fs::canonical(path, ec);
        if (!ec) target = resolved.string();
    }
    old.reset();
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        // The error names the path as the caller gave it, not the file the link led to.
        if (!S_ISREG(st.st_mode))
            throw CError(path, S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "Not a regular file");
        old = st;
    }
    return target;
}

CSafeOutput::CSafeOutput(std::string target, SSafeOutputOptions options)
    : target_(std::move(target)), options_(std::move(options)) {
    if (options_.name.empty()) options_.name = target_;
    std::string created;
    // When creation fails, path_ is still empty and there is no sibling to remove, so throwing
    // from here leaves nothing behind.
    CFileDescriptor fd(CreateSiblingFile(target_, created, options_.nameOnly ? 0600 : options_.createMode));
    if (!fd) {
        const int error = errno;
        struct stat st {};
        // The longer reason is for a target that exists in a folder refusing new entries; lstat
        // also counts a symbolic link as existing.
        if (options_.explainFolder && (error == EACCES || error == EPERM || error == EROFS) &&
            ::lstat(target_.c_str(), &st) == 0)
            Fail(std::string("No new file can be made in its folder (") + std::strerror(error) + ")");
        Fail(std::strerror(error));
    }
    path_ = std::move(created);
    // path_ stays set although the file is gone: the writer creates its file at that name, and
    // Finish, Commit and the destructor then act on it.
    if (options_.nameOnly) {
        fd.reset();
        ::unlink(path_.c_str());
    } else {
        fd_ = std::move(fd);
    }
}

CSafeOutput::~CSafeOutput() {
    stream_.reset();
    fd_.reset();
    if (!path_.empty()) ::unlink(path_.c_str());
}

void CSafeOutput::Fail(const std::string& reason) const {
    if (options_.note.empty()) throw CError::File(options_.name, reason);
    throw CError(options_.name, reason, options_.note);
}

// error is passed by value, so the closing and unlinking here cannot disturb an errno given by the
// caller; 0 becomes EIO. Afterwards Write and Stream fail with EBADF and Commit with ENOENT.
void CSafeOutput::Abandon(int error) {
    stream_.reset();
    fd_.reset();
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
    finished_ = true;
    Fail(std::strerror(error ? error : EIO));
}

std::FILE* CSafeOutput::Stream() {
    if (!stream_) {
        if (!fd_) Fail(std::strerror(EBADF));
        stream_.reset(::fdopen(fd_.get(), "wb"));
        if (!stream_) Abandon(errno);
        // The stream now owns the descriptor and closes it; keeping it in fd_ too would close it
        // twice.
        fd_.release();
    }
    return stream_.get();
}

void CSafeOutput::Write(const void* data, std::size_t size) {
    if (const int error = Fault("write")) Abandon(error);
    // Once Stream was called, bytes go through its buffer, so they stay in order with what the
    // caller writes to the stream directly. Such direct writes are not counted in size_.
    if (stream_) {
        if (size > 0 && std::fwrite(data, 1, size, stream_.get()) != size) Abandon(errno);
    } else if (!fd_) {
        Fail(std::strerror(EBADF));
    } else if (const int error = TryWriteAll(fd_.get(), data, size)) {
        Abandon(error);
    }
    size_ += size;
}

void CSafeOutput::Finish() {
    if (finished_) return;
    finished_ = true;
    if (options_.nameOnly) {
        // The writer made and closed the file; it is only opened again to sync it.
        if (options_.permissions) ::chmod(path_.c_str(), *options_.permissions);
        if (options_.durable) {
            CFileDescriptor fd(::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            if (!fd) Abandon(errno);
            if (const int error = Sync(fd.get())) Abandon(error);
        }
        return;
    }
    const int fd = stream_ ? ::fileno(stream_.get()) : fd_.get();
    // The flush must come before the sync, since fsync does not see bytes still in the stream's
    // buffer. ferror also catches an earlier failed write that the caller made on the stream and
    // did not notice.
    if (stream_ && (std::fflush(stream_.get()) != 0 || std::ferror(stream_.get()))) Abandon(errno);
    if (options_.permissions) ::fchmod(fd, *options_.permissions);
    if (options_.durable)
        if (const int error = Sync(fd)) Abandon(error);
    if (const int error = Fault("close")) Abandon(error);
    // The last write-back may fail only here (a full disk over the network).
    if (stream_ ? std::fclose(stream_.release()) != 0 : ::close(fd_.release()) != 0) Abandon(errno);
}

void CSafeOutput::Rename() {
    if (const int error = Fault("rename")) Abandon(error);
    if (::rename(path_.c_str(), target_.c_str()) != 0) Abandon(errno);
}

void CSafeOutput::Commit() {
    Finish();
    // path_ is empty after an earlier Commit or Abandon, so a second Commit ends here instead of
    // renaming an empty path.
    if (path_.empty()) Fail(std::strerror(ENOENT));
    if (options_.commit == ESafeCommit::Replace) {
        Rename();
    } else {
        int error = Fault("renameat2");
        if (!error && ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) != 0)
            error = errno;
        if (error) {
            // Only these three errors mean that the flag is not supported; any other, EEXIST
            // included, ends the commit.
            if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) Abandon(error);
            // A file system that cannot refuse in the rename: a hard link can.
            error = Fault("link");
            // link fails with EEXIST when the name is taken; when it succeeds the file has both
            // names until the sibling's is removed.
            if (!error && ::link(path_.c_str(), target_.c_str()) != 0) error = errno;
            if (error == EEXIST) Abandon(EEXIST);
            if (error) {
                // Nor hard links: the name is looked at first.
                struct stat st {};
                if (::lstat(target_.c_str(), &st) == 0) Abandon(EEXIST);
                Rename();
            } else {
                ::unlink(path_.c_str());
            }
        }
    }
    // The file now belongs to the target's name, so the destructor must no longer unlink the
    // sibling's path.
    path_.clear();
    if (options_.durable) {
        // Some file systems sync no folder; the file itself is on the disk.
        const CFileDescriptor folder(::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // The result is not used: the target has already taken its new contents, and there is no
        // sibling left to abandon.
        if (folder) Sync(folder.get());
    }
}
