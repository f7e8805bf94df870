// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Reads a UMOD installer package the way the game's installer does: the
// trailer at the end, the directory it points at, then each file's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct UmodFile {
    std::string name;
    std::uint32_t flags = 0;
    std::string data;
};

// The installer's checksum, computed bit by bit: CRC-32 fed most
// significant bit first.
std::uint32_t InstallerCrc(std::string_view bytes);

// The package's files in directory order. Anything the installer would
// refuse (magic, sizes, offsets, checksum, a directory that does not end at
// the trailer) is described in *problem and ends the reading.
std::vector<UmodFile> ReadUmod(const std::string& package, std::string* problem);

}  // namespace testsupport
