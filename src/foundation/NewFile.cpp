// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "foundation/NewFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <unordered_set>

#include "foundation/Error.h"

namespace {

// Bytes of the target's name kept in a sibling's name.
constexpr std::size_t kNameBytes = 40;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLetters = 6;

// The target's name as a sibling's name keeps it.
std::string CutName(std::string name) {
    if (name.size() > kNameBytes) {
        std::size_t cut = kNameBytes;
        // Never end inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return name;
}

}  // namespace

int CreateNewFile(const std::string& path, mode_t mode) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

std::FILE* CreateNewStream(const std::string& path) {
    const int fd = CreateNewFile(path);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = error;
    }
    return file;
}

int CreateSiblingFile(const std::string& target, std::string& created, mode_t mode) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = CutName(target.substr(folder.size()));
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = folder + "." + name + ".";
        for (std::size_t i = 0; i < kRandomLetters; ++i) candidate += kLetters[pick(random)];
        const int fd = CreateNewFile(candidate, mode);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd >= 0) created = std::move(candidate);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

std::size_t RemoveSiblingLeftovers(const std::string& folder, const std::vector<std::string>& targetNames) {
    std::unordered_set<std::string> stems;
    for (const std::string& name : targetNames) stems.insert("." + CutName(name) + ".");
    struct SDirCloser {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    std::unique_ptr<DIR, SDirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return 0;
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name.size() <= kRandomLetters || name[0] != '.') continue;
        const std::string tail = name.substr(name.size() - kRandomLetters);
        if (tail.find_first_not_of(kLetters) != std::string::npos) continue;
        if (!stems.count(name.substr(0, name.size() - kRandomLetters))) continue;
        leftovers.push_back(folder + "/" + name);
    }
    std::size_t removed = 0;
    for (const std::string& path : leftovers) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

CFolderLock::CFolderLock(const std::string& folder) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) throw CError::System(folder, errno);
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        throw CError(folder, error == EWOULDBLOCK ? kFolderInUse : std::strerror(error));
    }
}

CFolderLock::~CFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

int OpenRegularFile(const std::string& path, struct stat& st, bool allowFolder) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw CError::System(path, errno);
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        throw CError::System(path, error);
    }
    if (!S_ISREG(st.st_mode) && !(allowFolder && S_ISDIR(st.st_mode))) {
        ::close(fd);
        if (S_ISDIR(st.st_mode)) throw CError::System(path, EISDIR);
        throw CError::File(path, "Not a regular file");
    }
    return fd;
}

int TryWriteAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t put = ::write(fd, p, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return put < 0 ? errno : ENOSPC;
        p += put;
        size -= static_cast<std::size_t>(put);
    }
    return 0;
}

void WriteAll(int fd, const void* data, std::size_t size, const std::string& label) {
    if (const int error = TryWriteAll(fd, data, size)) throw CError::System(label, error);
}

mode_t ProcessUmask() {
    static const mode_t mask = [] {
        // Where the system tells it (Linux 4.7 on), nothing changes it.
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
        const mode_t read = ::umask(0);
        ::umask(read);
        return read;
    }();
    return mask;
}
