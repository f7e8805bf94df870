// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Bringing a release someone else made into a project: the archive is
// unpacked safely beside a folder (CArchiveStaging) and every file of it
// becomes an input, so that the release can be checked, mended and written
// again whole. The package search does not run: the inputs are what the
// archive holds, and what it lacks shows as missing.
//
// Each file keeps the folder it has in the archive: an input whose type
// would put it elsewhere gets that folder as its own target directory. A
// file that no selected type takes becomes an input of the type "Other"
// (added to the project when missing; it has no rules, so that it takes
// nothing else). A file named like one of the games' own packages (an
// active deny entry) is added unchecked, so that the release check can
// report it. The manifests of a UMOD package in the archive are its
// installer's data, not release files: they are not added (a UMOD writes
// its own), and their product name, version and window titles fill the
// project's UMOD settings that are empty.
//
// All or nothing: the files reach the folder only in Commit, together with
// the saving of the project; a failure at any step leaves the folder and
// the project file as they were.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/read/ArchiveExtract.h"

class CMcDoc;

struct SMcImportedFile {
    std::string path;      // full path of the file in the folder
    std::string fileType;  // the type it was added as; empty when not added
    bool checked = false;  // added checked
    std::string note;      // why it was not added or is unchecked: "already in the project", ...
};

struct SMcImportResult {
    SArchiveReport report;
    std::vector<SMcImportedFile> files;  // every file unpacked, in archive order
};

// The name of the type of files no other type takes.
inline constexpr const char* kOtherFileType = "Other";

class CMcArchiveImport {
public:
    // Unpacks archive beside dir. The progress of progressDoc tells the
    // entry being unpacked and the archive read so far (in KiB); then
    // progress is called, which may throw to stop. Fails as CArchiveStaging
    // does, with nothing changed.
    CMcArchiveImport(CMcDoc& progressDoc, const std::string& archive, const std::string& dir,
                     const ArchiveProgressFn& progress = {});

    const SArchiveReport& Report() const { return staging_->Report(); }
    // Whether a file of the release lands at path (compared ignoring case).
    bool Holds(const std::string& path) const;
    // Moves the files into dir, adds them to doc and calls save (which
    // writes the project); when any of it fails, the files go again and the
    // error is passed on (doc may then hold inputs of files that are gone).
    SMcImportResult Commit(CMcDoc& doc, const std::function<void()>& save = {});

private:
    std::vector<SMcImportedFile> AddTo(CMcDoc& doc) const;

    std::optional<CArchiveStaging> staging_;
};

// The title of the import's progress view.
inline constexpr const char* kImportJobTitle = "Unpacking archive";
