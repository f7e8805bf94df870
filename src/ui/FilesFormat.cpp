// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/FilesFormat.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "archive/Crc32.h"
#include "platform/FileStatus.h"

QStringList HexDumpLines(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    QStringList lines;
    for (std::size_t start = 0; start < bytes.size(); start += kHexLineSize) {
        const std::span<const std::uint8_t> line =
            bytes.subspan(start, std::min<std::size_t>(kHexLineSize, bytes.size() - start));
        QString text = QString::asprintf("%08X : ", static_cast<unsigned>(offset + start));
        for (std::size_t i = 0; i < kHexLineSize; ++i)
            text += i < line.size() ? QString::asprintf("%02X ", line[i]) : QStringLiteral("-- ");
        text += QStringLiteral(" - ");
        for (const std::uint8_t byte : line) text += byte >= 32 ? QChar(byte) : QChar('.');
        lines.push_back(text);
    }
    return lines;
}

std::string AttributeText(const CFileStatus& status) {
    const unsigned mode = status.GetMode();
    std::string text;
    const auto add = [&](bool present, const char* indicator) { text += present ? indicator : "- "; };
    add(S_ISDIR(mode), "D ");
    add(S_ISCHR(mode), "Z ");
    add(S_ISREG(mode), "F ");
    add(mode & S_IWUSR, "W ");
    add(mode & S_IRUSR, "R ");
    add(mode & S_IXUSR, "X ");
    return text;
}

std::optional<SFileChecksums> FileChecksums(const std::string& path) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    const std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    std::vector<unsigned char> block(8192);
    CCrc32 crc;
    uLong adler = adler32(0L, Z_NULL, 0);
    for (;;) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), file.get());
        if (got > 0) {
            crc.Update(block.data(), got);
            adler = adler32(adler, block.data(), static_cast<uInt>(got));
        }
        if (got < block.size()) break;
    }
    if (std::ferror(file.get())) return std::nullopt;
    return SFileChecksums{crc.GetValue(), static_cast<std::uint32_t>(adler)};
}
