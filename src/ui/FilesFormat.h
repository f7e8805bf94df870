// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The texts of the Files page's panes that need no control: the lines of a
// hex dump page, the attribute text of a file and the two checksums of a
// whole file.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

class CFileStatus;

// One page of a hex dump is 512 bytes, shown 16 to a line.
inline constexpr std::uint64_t kHexPageSize = 512;
inline constexpr std::uint64_t kHexLineSize = 16;

// The dump lines of bytes read at offset: "%08X : ", each byte "%02X " (a
// short line pads with "-- "), " - ", then each byte as its Latin-1
// character, or "." below 32. A full line has 78 characters.
QStringList HexDumpLines(std::uint64_t offset, std::span<const std::uint8_t> bytes);

// Six indicators of two characters: "D " directory, "Z " character device,
// "F " regular file, "W " writable, "R " readable, "X " executable (the
// owner's permissions), each "- " when absent.
std::string AttributeText(const CFileStatus& status);

// The ZIP CRC-32 and the Adler-32 of a whole file, read once in blocks of
// 8,192 bytes; nothing when the file cannot be opened or read.
struct SFileChecksums {
    std::uint32_t crc32 = 0;
    std::uint32_t adler32 = 1;
};
std::optional<SFileChecksums> FileChecksums(const std::string& path);
