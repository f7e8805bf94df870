// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The release check: what a release of the project lacks, what it ships for
// nothing and what would break it, found before anything is written. The
// window, modcrate-cli lint and every release command run the same check.
//
// Errors (the release would not work, or not be what it claims):
//   MissingInput    an input of the release whose file is missing or unreadable
//   BadPackage      a package input that is empty or not a readable package
//   MissingPackage  a package imported by a package of the release (directly
//                   or through another package of it) that is neither an
//                   input, nor an active deny entry, nor in a selected search
//                   path; the dependency report of FindMissingPackages
//   SameEntry       two inputs that become one entry of the archive, or an
//                   entry the writer makes itself (the readme, a UMOD's
//                   manifests) that would replace an input (entry names
//                   compared ignoring case and the kind of slash, as the
//                   games do)
// Warnings:
//   NotShipped      an imported package that is found in a search path, or
//                   is an input, but that the release leaves out
//   UnusedContent   a texture, sound, music, mesh or animation package that
//                   no map or package of the release imports and no shipped
//                   settings or localisation file names (Key=Package.Object,
//                   Key=Package)
//   GamePackage     an input that is one of the games' own packages (on the
//                   deny list, active or not)
//   MixedEngines    packages of both engine generations (versions below 100
//                   and from 100) in one release
// Notes:
//   Installed       an imported package the release lacks but that lies in
//                   one of the check's installed folders (the user has it)
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "project/McDependencies.h"

class CMcDoc;
class CMcInput;

enum class EMcSeverity { Error, Warning, Note };

enum class EMcFindingKind {
    MissingInput,
    BadPackage,
    MissingPackage,
    SameEntry,
    NotShipped,
    UnusedContent,
    GamePackage,
    MixedEngines,
    Installed,
};

struct SMcFinding {
    EMcFindingKind kind;
    EMcSeverity severity;
    std::vector<std::string> files;  // full paths of the inputs it concerns, in project order
    std::string package;             // the imported package it is about, if any
    std::string location;            // where that package was found, if anywhere
    std::string text;                // one line for the user
};

// An entry the writer makes itself beside the inputs.
struct SMcGeneratedEntry {
    std::string name;    // its entry name
    std::string what;    // "the generated readme"
    std::string wayOut;  // how the user avoids the clash: "give the readme another file name or ..."
};

struct SMcCheckOptions {
    // Every input is in the release (UMOD), not only the checked ones.
    bool allInputs = false;
    // The archive entry name of an input; by default the type's target
    // directory, "/" and the file name (the Unreal-compatible path names).
    std::function<std::string(const CMcInput&)> entryName;
    // The entries the writer adds itself; an input of the same entry name
    // would be lost.
    std::vector<SMcGeneratedEntry> generated;
    // Folders of installed games: a missing package found there is a note.
    std::vector<std::string> installedFolders;
};

// Checks the release of the document. Findings come errors first, then
// warnings, then notes; within a severity in the order of the list above and
// of the inputs. The document may be one built in memory; nothing is changed.
std::vector<SMcFinding> CheckRelease(const CMcDoc& doc, const SMcCheckOptions& options = {});

// Counts of findings by severity.
std::size_t CountFindings(const std::vector<SMcFinding>& findings, EMcSeverity severity);
// The findings that concern the file (full path, compared ignoring case).
std::vector<SMcFinding> FindingsFor(const std::vector<SMcFinding>& findings, const std::string& path);

// "error", "warning", "note"; and the kind as a camelCase word ("missingPackage").
const char* SeverityName(EMcSeverity severity);
const char* FindingKindName(EMcFindingKind kind);

// The packages one input imports, each with where it comes from, in the
// order of their first import. Throws the reader's CError when the input is
// not a readable package.
std::vector<SMcImport> DescribeImports(const CMcDoc& doc, const CMcInput& input,
                                       const SMcCheckOptions& options = {});
// "in the release", "game's own", ...: the state as the user reads it.
const char* ImportStateText(EMcImportState state);
