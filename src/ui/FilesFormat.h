// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The texts of the Files page's panes that need no control: the lines of a
// hex dump page, the attribute text of a file and the two checksums of a
// whole file.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

class CFileStatus;

// One page of a hex dump is 512 bytes, shown 16 to a line.
inline constexpr std::uint64_t kHexPageSize = 512;
inline constexpr std::uint64_t kHexLineSize = 16;

// The dump lines of bytes read at offset: the offset in at least eight
// upper-case hex digits (more past 4 GiB) and " : ", each byte "%02X " (a
// short line pads with "-- "), " - ", then each byte as its Latin-1
// character, or "." for a byte that has no glyph there (below 32, 127 to
// 159, the soft hyphen 173). A full line below 4 GiB has 78 characters.
QStringList HexDumpLines(std::uint64_t offset, std::span<const std::uint8_t> bytes);

// Six indicators of two characters: "D " directory, "Z " character device,
// "F " regular file, "W " writable, "R " readable, "X " executable (the
// owner's permissions), each "- " when absent.
std::string AttributeText(const CFileStatus& status);

// The ZIP CRC-32 and the Adler-32 of a whole file, read once in blocks of
// 8,192 bytes; nothing when the file cannot be opened or read, or when
// cancel (if given) is set while it is read.
struct SFileChecksums {
    std::uint32_t crc32 = 0;
    std::uint32_t adler32 = 1;
};
std::optional<SFileChecksums> FileChecksums(const std::string& path,
                                            const std::atomic<bool>* cancel = nullptr);

// The Text pane shows at most this many bytes of a file, and of a line at
// most kTextPaneLineLimit characters: more would hold the interface while
// the text box lays them out.
inline constexpr std::uint64_t kTextPaneLimit = 512 * 1024;
inline constexpr qsizetype kTextPaneLineLimit = 1000;
// A file's text as the Text pane shows it: UTF-8, or Windows-1252 when the
// bytes are not UTF-8; lines end in a line feed. Of a larger file only the
// whole lines within the first kTextPaneLimit bytes are shown, followed by a
// line that says so; a longer line is cut and ends in "...". Nothing when
// the file cannot be read.
std::optional<QString> TextPaneText(const std::string& path);
