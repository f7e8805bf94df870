// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "CliStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

#include "foundation/Error.h"
#include "foundation/TempFiles.h"

namespace {

constexpr std::size_t kCopyBuffer = 1 << 16;

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads fd to its end and hands each piece to write, until write says stop;
// a read error names name.
void CopyFrom(int fd, const std::string& name, const std::function<bool(const char*, std::size_t)>& write) {
    std::vector<char> buffer(kCopyBuffer);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n == 0) return;
        if (n < 0) {
            if (errno == EINTR) continue;
            throw CError(name, std::strerror(errno));
        }
        if (!write(buffer.data(), static_cast<std::size_t>(n))) return;
    }
}

}  // namespace

CliStandardInputCopy::CliStandardInputCopy() {
    // A package is not typed: waiting for one on a terminal would look like a hang.
    if (::isatty(STDIN_FILENO) == 1)
        throw CError("standard input", "Is a terminal: give the package with < FILE or through a pipe");
    fd_ = CreateAnonymousFile("standard input");
    path_ = "/proc/self/fd/" + std::to_string(fd_);
    CopyFrom(STDIN_FILENO, "standard input", [&](const char* data, std::size_t size) {
        for (std::size_t done = 0; done < size;) {
            const ssize_t w = ::write(fd_, data + done, size - done);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0)
                throw CError("standard input", std::string("Cannot keep a copy: ") + std::strerror(errno));
            done += static_cast<std::size_t>(w);
        }
        return true;
    });
}

CliStandardInputCopy::~CliStandardInputCopy() {
    ::close(fd_);
}

void CliCopyToStream(const std::string& path, std::ostream& out) {
    const Descriptor in{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) throw CError(path, std::strerror(errno));
    // A failed write is found when main checks standard output.
    CopyFrom(in.fd, path, [&](const char* data, std::size_t size) {
        return static_cast<bool>(out.write(data, static_cast<std::streamsize>(size)));
    });
}
