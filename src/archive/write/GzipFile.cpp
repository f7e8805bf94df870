// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/write/GzipFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/Error.h"
#include "foundation/NewFile.h"

namespace {

int LastErrno() { return errno ? errno : EIO; }

// The level of tar.gz archives and gzip-compressed packages (zlib's default
// level asked for). bench_archive's release tree as one TAR stream in 1 MiB
// chunks, libdeflate 1.14, one core (50 MB; tar | pigz -p 2 -6 makes
// 27.53 MB with 2.36 CPU s): level 6 gives 27.61 MB in 0.72 s, 7 27.60 MB
// in 0.74 s, 8 and 9 27.57 MB in 0.85 s, 10 25.81 MB in 2.93 s. Its lazy
// parsers (6 to 9) lose to zlib on the textures and win elsewhere; only
// the near-optimal one (10 and up) is smaller overall, at 1.24 times the
// CPU time of pigz, which no two-core schedule brings under the 0.65 of
// its time asked for. 9 is the smallest within that time (0.36 of its CPU).
constexpr int kGzipDefaultLevel = 9;


}  // namespace

int GzipEngineLevel(int level) {
    return level < 0 || level == 6 ? kGzipDefaultLevel : std::min(level, 9);
}

CGzipFile::CGzipFile(const std::string& path, int level, unsigned threads) : path_(path), deflate_(threads) {
    errno = 0;
    file_.reset(CreateNewStream(path));
    if (!file_) throw CError::System(path, LastErrno());
    std::setvbuf(file_.get(), nullptr, _IOFBF, 1 << 17);
    // Magic, deflate, no flags, no time; extra flags 2 for the best level,
    // 4 for the fastest; system 3 (Unix).
    const unsigned char header[10] = {
        0x1F, 0x8B, 8, 0, 0, 0, 0, 0, static_cast<unsigned char>(level == 9 ? 2 : level == 1 ? 4 : 0), 3};
    Put(header, sizeof header);
    deflate_.Begin(GzipEngineLevel(level), [this](const unsigned char* data, std::size_t size, std::size_t inputBytes) {
        Put(data, size);
        if (progress_ && inputBytes) progress_(inputBytes);
    });
}

void CGzipFile::Put(const void* data, std::size_t size) {
    errno = 0;
    if (size && std::fwrite(data, 1, size, file_.get()) != size) throw CError::System(path_, LastErrno());
}

void CGzipFile::Write(const void* data, std::size_t size) {
    deflate_.Write(data, size);
}

void CGzipFile::Cancel() {
    if (finished_) return;
    finished_ = true;
    deflate_.Cancel();
}

void CGzipFile::Close() {
    if (!finished_) {
        finished_ = true;
        deflate_.Finish();
    }
    const std::uint32_t crc = deflate_.GetCrc32();
    const auto size = static_cast<std::uint32_t>(deflate_.GetTotalIn());
    unsigned char trailer[8];
    for (int k = 0; k < 4; ++k) {
        trailer[k] = static_cast<unsigned char>(crc >> (8 * k));
        trailer[4 + k] = static_cast<unsigned char>(size >> (8 * k));
    }
    Put(trailer, sizeof trailer);
    file_.Close(path_);
}
