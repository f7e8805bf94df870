// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/FilesFormat.h"

#include <sys/stat.h>
#include <zlib.h>

#include <QLocale>
#include <cstdio>
#include <memory>
#include <vector>

#include "archive/Crc32.h"
#include "foundation/CodePage.h"
#include "foundation/FileHandle.h"
#include "platform/FileStatus.h"

// Turns bytes, file modes and whole files into the strings and numbers that the panes display. The
// functions share no state: the two that take a path open the file themselves and return an empty
// optional if it cannot be opened or read. The hex dump gets bytes that its caller has already
// read, and the offset serves only to label the lines. FileChecksums can therefore run on a worker
// thread, with the cancel flag as its one link to the caller.
QStringList HexDumpLines(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    QStringList lines;
    for (std::size_t start = 0; start < bytes.size(); start += kHexLineSize) {
        // The last line may be shorter: 276 bytes give 17 full lines and one of 4.
        const std::span<const std::uint8_t> line =
            bytes.subspan(start, std::min<std::size_t>(kHexLineSize, bytes.size() - start));
        QString text = QString::asprintf("%08llX : ", static_cast<unsigned long long>(offset + start));
        // Runs over all 16 places, not just the bytes present, so that the characters of a short
        // line start in the same column as those above.
        for (std::size_t i = 0; i < kHexLineSize; ++i)
            text += i < line.size() ? QString::asprintf("%02X ", line[i]) : QStringLiteral("-- ");
        text += QStringLiteral(" - ");
        for (const std::uint8_t byte : line) {
            const bool glyph = byte >= 32 && !(byte >= 127 && byte < 160) && byte != 173;
            // Latin-1 values equal the first 256 Unicode code points, so the byte can serve as the
            // character directly.
            text += glyph ? QChar(byte) : QChar('.');
        }
        lines.push_back(text);
    }
    return lines;
}

// The order is fixed, and an absent indicator still takes two characters. A regular file with mode
// 0644 gives "- - F W R - ".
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

std::optional<SFileChecksums> FileChecksums(const std::string& path, const std::atomic<bool>* cancel) {
    const CFileHandle file = CFileHandle::Open(path, "rb");
    if (!file) return std::nullopt;
    std::vector<unsigned char> block(8192);
    CCrc32 crc;
    // With Z_NULL, zlib returns the starting value 1, which is also the result for an empty file.
    uLong adler = adler32(0L, Z_NULL, 0);
    for (;;) {
        // Tested before each block, so a cancelled job reads at most one more. Relaxed order is
        // enough because the flag announces no other data.
        if (cancel && cancel->load(std::memory_order_relaxed)) return std::nullopt;
        const std::size_t got = std::fread(block.data(), 1, block.size(), file.get());
        if (got > 0) {
            crc.Update(block.data(), got);
            adler = adler32(adler, block.data(), static_cast<uInt>(got));
        }
        // A short read means the end of the file or an error; ferror tells them apart after the
        // loop. A file of exactly 8192 bytes needs a second read, which returns 0.
        if (got < block.size()) break;
    }
    if (std::ferror(file.get())) return std::nullopt;
    return SFileChecksums{crc.GetValue(), static_cast<std::uint32_t>(adler)};
}

std::optional<QString> TextPaneText(const std::string& path) {
    const CFileHandle file = CFileHandle::Open(path, "rb");
    if (!file) return std::nullopt;
    // One byte beyond the limit tells whether the file goes on.
    std::string bytes(kTextPaneLimit + 1, '\0');
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (std::ferror(file.get())) return std::nullopt;
    bytes.resize(got);
    const bool cut = got > kTextPaneLimit;
    if (cut) {
        // Whole lines only, so that no character is cut in two.
        const std::size_t end = bytes.rfind('\n', kTextPaneLimit - 1);
        bytes.resize(end == std::string::npos ? kTextPaneLimit : end + 1);
    }
    QString all = QString::fromUtf8(AnyToUtf8(bytes));
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The final line feed ends the last line; left in, it would show as an extra blank one.
    if (all.endsWith('\n')) all.chop(1);
    // Long lines (a binary file has few line ends) are cut.
    QString text;
    text.reserve(all.size());
    // The loop also runs when start equals the size, which keeps a blank last line. After the last
    // line, start is one past the size and the loop ends.
    for (qsizetype start = 0; start <= all.size();) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0) end = all.size();
        if (start > 0) text += '\n';
        // A line of 1200 characters is shown as its first 1000 and "...".
        const bool tooLong = end - start > kTextPaneLineLimit;
        text.append(QStringView(all).mid(start, tooLong ? kTextPaneLineLimit : end - start));
        if (tooLong) text.append(QStringLiteral("..."));
        start = end + 1;
    }
    if (cut) {
        off_t size = 0;
        if (fseeko(file.get(), 0, SEEK_END) == 0) size = ftello(file.get());
        // The first number is what was kept after cutting back to whole lines, so it can be below
        // the limit.
        text += QStringLiteral("\n[Only the first %1 of %2 bytes are shown.]")
                    .arg(QLocale::c().toString(static_cast<qulonglong>(bytes.size())),
                         QLocale::c().toString(static_cast<qulonglong>(size)));
    }
    return text;
}
