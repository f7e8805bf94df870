// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// IArchiveReader: reads an archive someone else made, entry by entry in the
// order the archive holds them: ZIP (with ZIP64), 7z, RAR 4 and 5, TAR
// plain or compressed with gzip, bzip2 or xz, a single file compressed with
// one of those, and UMOD installer packages.
//
// Names come in the C library's character set (UTF-8 once the program has
// called UseUtf8FileNames): UTF-8 names (the ZIP flag, 7z, pax) as they
// are, ZIP names without the flag read as Windows-1252, the games' Western
// code page in which their authors' tools wrote them.
//
// Archives come from the internet: a reader reports what an entry claims
// (its name as stored, its kind, the size it states) and never acts on it.
// Making the claims safe is the extractor's job (ArchiveExtract.h). Every
// failure is a CError whose first part is the archive's path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

enum class EArchiveEntryKind { File, Directory, Symlink, Hardlink, Device, Fifo, Socket, Other };

// "file", "directory", "symlink", "hardlink", "device", "fifo", "socket", "other".
const char* ArchiveEntryKindName(EArchiveEntryKind kind);

struct SArchiveEntry {
    std::string name;  // as stored: any separators, possibly absolute or climbing
    EArchiveEntryKind kind = EArchiveEntryKind::File;
    std::optional<std::uint64_t> size;  // as the archive states it, when it does
    std::string linkTarget;             // of a link
    bool encrypted = false;             // its data cannot be read without a password
    std::optional<std::int64_t> mtime;  // when it was last changed (seconds since 1970), when stated
};

class IArchiveReader {
public:
    virtual ~IArchiveReader() = default;

    // Moves to the next entry (skipping what is left of the current one's
    // data); false after the last.
    virtual bool NextEntry(SArchiveEntry& entry) = 0;
    // Up to count bytes of the current entry's data; 0 at its end.
    virtual std::size_t ReadData(void* buffer, std::size_t count) = 0;
    // The container and its compression, as "ZIP", "TAR+gzip", "UMOD".
    virtual std::string GetFormat() const = 0;
    // Bytes of the archive file read so far, for progress.
    virtual std::uint64_t GetPosition() const = 0;
};

// Opens the archive at path: a UMOD package when its trailer says so, else
// whatever the archive library recognises. A file of no known kind is
// (path, "Not an archive of a known kind").
std::unique_ptr<IArchiveReader> OpenArchive(const std::string& path);

// Whether the name ends with ".umod" or ".ut2mod", ignoring case.
bool IsUmodName(const std::string& name);
