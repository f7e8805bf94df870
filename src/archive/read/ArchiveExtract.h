// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// ExtractArchive: unpacks an archive someone else made into a folder,
// trusting none of its claims.
//
// Refused, reported and skipped: names that are absolute, begin with a
// drive letter or climb out with "..", links, devices, pipes and sockets,
// encrypted entries, a second entry of a name already unpacked (names
// compare ignoring case, as on the games' own systems), a file where a
// folder of the same name is needed or the other way round. Noted but
// unpacked as files: archives inside the archive. A UMOD package inside a
// ZIP or a compressed file is opened and its files unpacked in its place.
//
// Refused too: names with control characters (a line break, an escape).
//
// Fatal, so that the folder gets none of the archive's files: more entries
// than the limit, a damaged or truncated archive, an entry whose data is not the size it states, and an
// archive that unpacks to more than a thousand times its own size (a
// decompression bomb, caught as the data flows, before it is all written).
// Only regular files and folders are ever made, only by this code, inside
// a fresh staging folder in the target; the files move into the target
// once all went well, and never replace a file that is already there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/read/ArchiveReader.h"
#include "archive/read/ArchiveSpool.h"
#include "foundation/TempFiles.h"

struct SArchiveItem {
    std::string name;       // as stored
    std::string container;  // the UMOD package inside the archive that held it, or empty
    std::string path;       // where it was unpacked, relative, '/' separated; empty when refused
    EArchiveEntryKind kind = EArchiveEntryKind::File;
    std::uint64_t size = 0;  // bytes unpacked, or the stated size of a refused entry
    bool refused = false;
    std::string note;  // why it was refused, or what else there is to know about it
};

struct SArchiveReport {
    std::string archive;
    std::string format;  // as IArchiveReader::GetFormat, with "+UMOD" when a package inside was opened
    std::vector<SArchiveItem> items;  // in archive order

    std::uint64_t RefusedCount() const;
};

struct SArchiveLimits {
    std::uint64_t memory = CArchiveSpool::kDefaultMemoryLimit;  // of a UMOD held for opening
    std::uint64_t ratio = 1000;                                 // unpacked bytes per archive byte
    std::uint64_t floor = std::uint64_t{1} << 20;               // unpacked bytes always allowed
    std::uint64_t entries = 20000;                              // entries, those of a UMOD inside included
};

// Told between pieces of data: the entry being unpacked, the bytes of the
// archive read so far and the archive's size. It may throw to stop the
// unpacking (nothing then reaches the target).
using ArchiveProgressFn =
    std::function<void(const std::string& entry, std::uint64_t done, std::uint64_t total)>;

// An archive unpacked into a staging folder beside dir (inside it when its
// parent takes no folder), nothing of it in dir until Commit. The files
// keep the dates their entries state. What it made goes again when it ends
// uncommitted, also by an exception (a signal's handler that throws ends
// the program through the destructors).
class CArchiveStaging {
public:
    // Unpacks; dir (made when missing) stays as it was. Failures are CError
    // naming the archive.
    CArchiveStaging(const std::string& archive, const std::string& dir,
                    const ArchiveProgressFn& progress = {}, const SArchiveLimits& limits = {});
    ~CArchiveStaging();
    CArchiveStaging(const CArchiveStaging&) = delete;
    CArchiveStaging& operator=(const CArchiveStaging&) = delete;

    const SArchiveReport& Report() const { return report_; }
    // dir, absolute; an item's path is relative to it.
    const std::filesystem::path& Target() const { return target_; }

    // Moves every file into dir, replacing nothing (a file that appeared
    // meanwhile fails it) and following no link that is in dir, then calls
    // then (the saving of a project). When a file cannot move or then
    // fails, every file moved goes back, every folder made goes, and the
    // error is passed on: (path in dir, reason) for a file.
    void Commit(const std::function<void()>& then = {});

private:
    struct SMoved;
    void RemoveMadeFolders();

    std::filesystem::path target_;
    std::vector<std::filesystem::path> madeFolders_;  // in the order made
    std::optional<CTempFolder> staging_;
    SArchiveReport report_;
    bool committed_ = false;
};

// Unpacks archive into dir (made when missing) through a CArchiveStaging.
// Failures are CError naming the archive, or the file in dir that already
// exists.
SArchiveReport ExtractArchive(const std::string& archive, const std::string& dir,
                              const ArchiveProgressFn& progress = {}, const SArchiveLimits& limits = {});

// The folder-relative path of an entry name ("\" and "/" both separate;
// "." and empty components dropped), or the reason it is refused.
struct SArchivePath {
    std::string path;
    std::string refusal;
};
SArchivePath ArchiveEntryPath(const std::string& name);

// The name of the release an archive holds: its file name without folder
// and archive suffixes ("Foo.umod.zip" and "Foo.tar.gz" give "Foo"),
// "release" when nothing is left.
std::string ArchiveReleaseName(const std::string& archive);

// Whether the name is that of an archive (.zip, .7z, .rar, .tar, .gz, .tgz,
// .bz2, .xz, and UMOD packages), ignoring case.
bool IsArchiveName(const std::string& name);
