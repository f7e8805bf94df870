// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Helpers of the archive tests: the error text of a call, a little-endian
// reader, a small tree of files of awkward sizes, and a write-only stream
// over a pipe (a destination that cannot seek).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GeneratedBytes.h"
#include "TestSupport.h"
#include "archive/ZipStream.h"

namespace archivetest {

namespace fs = std::filesystem;

// The CError message thrown by f, or "<no error>".
std::string ErrorOf(const std::function<void()>& f);

inline std::uint32_t U32(const std::string& s, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s.at(at)) |
                                      (static_cast<unsigned char>(s.at(at + 1)) << 8) |
                                      (static_cast<unsigned char>(s.at(at + 2)) << 16)) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s.at(at + 3))) << 24);
}
inline std::uint16_t U16(const std::string& s, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s.at(at)) |
                                      (static_cast<unsigned char>(s.at(at + 1)) << 8));
}

using testsupport::NoiseBytes;
using testsupport::TextBytes;

struct TreeFile {
    std::string name;  // '/' separated, relative to the tree
    std::string bytes;
};
// Empty, 1 byte, exactly 16384 and 32768 bytes, exactly one deflate chunk
// (128 KiB) and one byte over, a few hundred KiB of text and of noise; names
// with spaces and sub-folders. Written under root.
std::vector<TreeFile> MakeTree(const fs::path& root);

// The data of a raw deflate stream (windowBits -15) or of a gzip member
// (31), or "<bad stream>" unless the stream ends exactly at its last byte.
std::string Inflate(const std::string& packed, int windowBits = -15);

// Sets the deflate thread count (MODCRATE_THREADS) for the scope.
class ScopedDeflateThreads {
public:
    explicit ScopedDeflateThreads(unsigned threads);
    ~ScopedDeflateThreads();

private:
    std::optional<std::string> old_;
};

// Whether the peer programs the archive tests use are installed.
bool HavePeer(const std::string& program);

// Limits the size of files this process writes, so that writes fail with
// "File too large" past the limit (the signal of the limit is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();

private:
    std::uint64_t oldCur_ = 0;
    std::uint64_t oldMax_ = 0;
    void (*oldHandler_)(int) = nullptr;
};

// Writes to a shell command's standard input; cannot seek.
class CPipeStream : public IZipStream {
public:
    explicit CPipeStream(const std::string& command);
    ~CPipeStream() override;
    int Close();  // exit status of the command

    bool CanSeek() override { return false; }
    bool CanRead() override { return false; }
    bool CanWrite() override { return true; }
    void Seek(std::int64_t, int) override;
    std::int64_t Tell() override;
    bool IsEof() override { return false; }
    std::size_t Read(void*, std::size_t) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::string GetName() override { return "pipe"; }
    std::int64_t GetSize() override { return 0; }

private:
    std::FILE* pipe_ = nullptr;
};

}  // namespace archivetest
