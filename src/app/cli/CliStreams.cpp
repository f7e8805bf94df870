// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "CliStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <ostream>
#include <string_view>
#include <vector>

#include "foundation/Error.h"
#include "foundation/TempFiles.h"
#include "foundation/Text.h"

namespace {

constexpr std::size_t kCopyBuffer = 1 << 16;

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd;
    // A negative descriptor comes from a failed open and has nothing to close.
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads fd to its end and hands each piece to write, until write says stop;
// a read error names name.
void CopyFrom(int fd, const std::string& name, const std::function<bool(const char*, std::size_t)>& write) {
    std::vector<char> buffer(kCopyBuffer);
    for (;;) {
        // A read may return less than a full buffer, as it often does on a pipe, so only 0 means
        // the end.
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n == 0) return;
        if (n < 0) {
            // A signal interrupted the call before it read anything, so it can be repeated without
            // losing data.
            if (errno == EINTR) continue;
            throw CError::System(name, errno);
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
    // The file has no name, so it is reached through the process's own entry in /proc, which works
    // only while fd_ is open. Opening that path on Linux starts at offset 0, so the copy need not
    // be rewound after writing.
    path_ = "/proc/self/fd/" + std::to_string(fd_);
    CopyFrom(STDIN_FILENO, "standard input", [&](const char* data, std::size_t size) {
        // A write may take only part of the data: if 60 of 100 bytes go, the next call starts at
        // byte 60 with 40 left.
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

void CliWithInputFile(const std::string& given, const std::function<void(const std::string& path)>& action) {
    if (given != "-") return action(given);
    // Declared outside the try so that its path still exists in the handler. The file goes when
    // this function ends, so action must not keep the path.
    const CliStandardInputCopy copy;
    try {
        action(copy.Path());
    } catch (const CError& e) {
        throw e.Renamed(copy.Path(), "standard input");
    }
}

void CliCopyToStream(const std::string& path, std::ostream& out) {
    const Descriptor in{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) throw CError::System(path, errno);
    // A failed write is found when main checks standard output.
    CopyFrom(in.fd, path, [&](const char* data, std::size_t size) {
        // False after a failed write ends the copy instead of reading the rest of the file for
        // nothing.
        return static_cast<bool>(out.write(data, static_cast<std::streamsize>(size)));
    });
}

namespace {
constexpr std::size_t kOutputPiece = 1 << 16;
}  // namespace

// error_ is never reset, so after the first real failure later calls return false without writing.
// An interrupted write is not a failure and is repeated.
bool CliDescriptorBuffer::WriteAll(const char* data, std::size_t size) {
    while (size > 0 && error_ == 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno != EINTR) error_ = errno;
            continue;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return error_ == 0;
}

// Writes the first count bytes and keeps the rest, such as a line not yet ended. After a failure
// all of it is dropped.
void CliDescriptorBuffer::WriteHeld(std::size_t count) {
    if (count == 0) return;
    WriteAll(held_.data(), count);
    held_.erase(0, count);
    if (error_ != 0) held_.clear();
}

std::streamsize CliDescriptorBuffer::xsputn(const char* data, std::streamsize size) {
    if (error_ != 0) return 0;
    const auto count = static_cast<std::size_t>(size);
    // The direct write needs held_ to be empty, or this piece would overtake bytes written before
    // it.
    if (!byLine_ && held_.empty() && count >= kOutputPiece) return WriteAll(data, count) ? size : 0;
    held_.append(data, count);
    if (byLine_) {
        const std::string_view piece(data, count);
        // Searching the new piece is enough, because text held from earlier calls has no line
        // break left in it. With "ab\ncd" held, rfind gives 2, so 3 bytes are written and "cd"
        // waits.
        if (piece.find('\n') != std::string_view::npos) WriteHeld(held_.rfind('\n') + 1);
    } else if (held_.size() >= kOutputPiece) {
        WriteHeld(held_.size());
    }
    return error_ == 0 ? size : 0;
}

// The buffer sets up no put area, so single characters arrive here and join the same path as
// longer pieces. An eof argument only asks for a flush, and not_eof keeps its success from reading
// as a failure.
CliDescriptorBuffer::int_type CliDescriptorBuffer::overflow(int_type ch) {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return sync() == 0 ? traits_type::not_eof(ch) : ch;
    const char c = traits_type::to_char_type(ch);
    return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
}

int CliDescriptorBuffer::sync() {
    WriteHeld(held_.size());
    return error_ == 0 ? 0 : -1;
}

// Members are initialised in the order of their declaration, so both buffers exist before the
// streams are pointed at them.
CliStandardStreams::CliStandardStreams()
    : out_(std::make_unique<CliDescriptorBuffer>(STDOUT_FILENO, false)),
      err_(std::make_unique<CliDescriptorBuffer>(STDERR_FILENO, true)),
      oldOut_(std::cout.rdbuf(out_.get())),
      oldErr_(std::cerr.rdbuf(err_.get())) {
    // Standard error flushes after every piece by default: the buffer
    // writes whole lines instead.
    std::cerr.unsetf(std::ios::unitbuf);
}

// The flushes come first because held text goes through the new buffers. The old ones must be back
// before out_ and err_ are destroyed, or the streams would point at freed memory.
CliStandardStreams::~CliStandardStreams() {
    std::cout.flush();
    std::cerr.flush();
    std::cerr.setf(std::ios::unitbuf);
    std::cout.rdbuf(oldOut_);
    std::cerr.rdbuf(oldErr_);
}

void CliFinishOutput(std::ostream& out) {
    int error = 0;
    if (CliOutputArrived(out, error)) return;
    if (auto* buffer = dynamic_cast<CliDescriptorBuffer*>(out.rdbuf())) buffer->SetReported();
    throw CError("write error", error ? std::strerror(error) : "the output did not arrive");
}

bool CliOutputArrived(std::ostream& out, int& error) {
    out.flush();
    if (auto* buffer = dynamic_cast<CliDescriptorBuffer*>(out.rdbuf())) {
        error = buffer->Error();
        // The buffer's own error decides here, not the state of the stream; other kinds of buffer
        // have only that state to go by.
        return error == 0 || buffer->Reported();
    }
    error = 0;
    return out.good();
}
