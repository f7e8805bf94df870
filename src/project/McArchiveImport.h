// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Bringing a release someone else made into a project: the archive is
// unpacked safely into a folder (ExtractArchive) and every file unpacked
// becomes an input, so that the release can be checked, mended and written
// again. The package search does not run: the inputs are what the archive
// holds, and what it lacks shows as missing.
#pragma once

#include <string>
#include <vector>

#include "archive/ArchiveExtract.h"

class CMcDoc;

struct SMcImportedFile {
    std::string path;       // full path of the unpacked file
    std::string fileType;   // the type it was added as; empty when not added
    std::string refusal;    // why it was not added: "already in the project", "denied",
                            // "no selected file type matches"
};

struct SMcImportResult {
    SArchiveReport report;
    std::vector<SMcImportedFile> files;  // every file unpacked, in archive order
};

// Unpacks archive into dir and adds the files to doc. Fails as ExtractArchive
// does, leaving doc unchanged. The document's progress tells the entry
// being unpacked and the archive read so far (in KiB); then progress is
// called, which may throw to stop.
SMcImportResult ImportArchive(CMcDoc& doc, const std::string& archive, const std::string& dir,
                              const ArchiveProgressFn& progress = {});

// The title of the import's progress view.
inline constexpr const char* kImportJobTitle = "Unpacking archive";
