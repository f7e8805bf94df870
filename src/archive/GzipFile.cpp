// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/GzipFile.h"

#include <cerrno>
#include <cstring>

#include "foundation/Error.h"
#include "foundation/NewFile.h"

namespace {

const char* ErrnoText() {
    return std::strerror(errno ? errno : EIO);
}

}  // namespace

CGzipFile::CGzipFile(const std::string& path, int level, unsigned threads) : path_(path), deflate_(threads) {
    errno = 0;
    file_.reset(CreateNewStream(path));
    if (!file_) throw CError(path, ErrnoText());
    std::setvbuf(file_.get(), nullptr, _IOFBF, 1 << 17);
    // Magic, deflate, no flags, no time; extra flags 2 for the best level,
    // 4 for the fastest; system 3 (Unix).
    const unsigned char header[10] = {
        0x1F, 0x8B, 8, 0, 0, 0, 0, 0, static_cast<unsigned char>(level == 9 ? 2 : level == 1 ? 4 : 0), 3};
    Put(header, sizeof header);
    deflate_.Begin(level, [this](const unsigned char* data, std::size_t size, std::size_t inputBytes) {
        Put(data, size);
        if (progress_ && inputBytes) progress_(inputBytes);
    });
}

void CGzipFile::Put(const void* data, std::size_t size) {
    errno = 0;
    if (size && std::fwrite(data, 1, size, file_.get()) != size) throw CError(path_, ErrnoText());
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
    std::FILE* file = file_.release();
    errno = 0;
    if (std::fclose(file) != 0) throw CError(path_, ErrnoText());
}
