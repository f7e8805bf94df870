// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CUmodReader: reads a UMOD installer package (.umod, .ut2mod) the way the
// game's installer does: the 20-byte trailer at the end (magic 0x9FE3C5A3,
// directory offset, total size, version, the installer's CRC-32 of every
// byte before the trailer), the directory it points at (an entry count,
// then per file its name with a length that counts the closing zero byte,
// offset, size and flags) and each file's bytes.
//
// Everything is checked before the first entry is given: the trailer's
// size against the file's, the checksum, every file inside the data part,
// no two files sharing bytes, and the directory ending at the trailer. A
// package that fails any of it is (name, reason). Names are given as
// stored (the games' own packages use "\" between folders).
#pragma once

#include <cstdint>
#include <vector>

#include "archive/read/ArchiveReader.h"
#include "archive/read/ArchiveSpool.h"

struct SUmodDirEntry {
    std::string name;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t flags = 0;
};

class CUmodReader : public IArchiveReader {
public:
    static constexpr std::uint32_t kMagic = 0x9FE3C5A3u;
    static constexpr std::size_t kTrailerSize = 20;

    // Reads and checks the whole package; source is taken only when it
    // passes, and left as it was otherwise.
    explicit CUmodReader(CArchiveSpool&& source);

    // The checked directory of a package.
    static std::vector<SUmodDirEntry> ReadDirectory(const CArchiveSpool& source);

    // Whether the bytes end with a UMOD trailer (the magic at 20 bytes from
    // the end); says nothing of the rest.
    static bool HasTrailer(const CArchiveSpool& source);

    const std::vector<SUmodDirEntry>& GetDirectory() const { return directory_; }

    bool NextEntry(SArchiveEntry& entry) override;
    std::size_t ReadData(void* buffer, std::size_t count) override;
    std::string GetFormat() const override { return "UMOD"; }
    std::uint64_t GetPosition() const override { return position_; }

private:
    std::vector<SUmodDirEntry> directory_;
    CArchiveSpool source_;
    std::size_t next_ = 0;        // index of the entry NextEntry gives next
    std::uint64_t dataLeft_ = 0;  // of the current entry
    std::uint64_t position_ = 0;  // in the package, of the current entry's next byte
};
