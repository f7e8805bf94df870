// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The ZIP and GZip release jobs: the project's selected inputs, its readme
// and its archive text, written to the archive file stored in the document
// (CMcDoc::SetArchiveFile) as a ZIP archive or as a TAR archive, plain or
// gzip-compressed.
//
// Path-name modes (the "PathMode" settings):
//   0  Unreal compatible: the type's target directory, '/', the file name;
//      the readme goes to "Help/"
//   1  full path: the input's full path without its leading '/'
//   2  junk directories: the file name alone
// Backslashes in a file entry's name become '/', and no name starts with '/'.
#pragma once

#include <optional>
#include <string>

#include "packaging/ReleaseJob.h"

class CMcDoc;
class CMcInput;

// The entry name of an input under a path-name mode.
std::string MakeEntryName(int pathMode, const CMcInput& input);
// The entry name of the readme whose file name the readme engine gave
// (nothing: "Readme.txt") under a path-name mode.
std::string MakeReadmeEntryName(int pathMode, const std::optional<std::string>& readmeName);
// The deflate level of an input under a ZIP compression mode: 0 best, 1 no
// compression for files already compressed (.gif .jpg .jpeg .zip .gz), 2 store.
int ZipEntryLevel(int compressMode, const CMcInput& input);

// The name of the text file a TAR release carries the GZip "Comment" in.
inline constexpr const char* kTarReadmeName = "ReadmeTar.txt";

// The jobs. Each reports through the document's CZipNotification and
// returns the outcome; see ReleaseJob.h.
SMcReleaseResult WriteZip(CMcDoc& doc);
SMcReleaseResult WriteGZip(CMcDoc& doc);
