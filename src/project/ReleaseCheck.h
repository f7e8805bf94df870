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
//                   or through another package of it) that is neither a
//                   package input, nor one of the game's own, nor a package
//                   in a selected search path; the dependency report of
//                   FindMissingPackages. Also one that lies only in the
//                   check's installed folders (userHasIt): players may not
//                   have it
//   MissingObject   an object (class, texture, sound, mesh, with its group
//                   path) imported from a package that the release carries or
//                   the user has, and that is not among that package's
//                   exports: the game fails to load the importer
//   ModifiedGameFile a package named like one of the game's own whose GUID
//                   differs from the copy's in the user's game folder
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
//   GamePackage     an input that is one of the game's own files (its stock
//                   data: packages and maps), or on the deny list (active or
//                   not) where no stock data decides
//   ModifiedGameFile (without a game folder) a package named like one of the
//                   game's own whose GUID is of none of the versions known
//   MixedEngines    packages of both engine generations (versions below 100
//                   and from 100) in one release
//   MisplacedEntry  (gameLayout) an input whose entry lies outside the folder
//                   of its file type (a map not under Maps/), where the game does not
//                   look for it once the release is unpacked; documents and
//                   pictures (the folder Help) may lie anywhere
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "project/GameInstall.h"
#include "project/GameStock.h"
#include "project/McDependencies.h"

class CMcDoc;
class CMcInput;

enum class EMcSeverity { Error, Warning, Note };

enum class EMcFindingKind {
    MissingInput,
    BadPackage,
    MissingPackage,
    MissingObject,
    SameEntry,
    NotShipped,
    UnusedContent,
    GamePackage,
    ModifiedGameFile,
    MixedEngines,
    MisplacedEntry,
};

struct SMcFinding {
    EMcFindingKind kind;
    EMcSeverity severity;
    std::vector<std::string> files;  // full paths of the inputs it concerns, in project order
    std::string package;             // the imported package it is about, if any
    std::string location;            // where that package was found, if anywhere
    std::string text;                // one line for the user
    bool userHasIt = false;          // the package lies in the user's game folder or installed folders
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
    // The entries are laid out as the game's folders (the Unreal-compatible
    // path names, a UMOD package, an archive as it stands): an entry outside
    // its type's folder is misplaced.
    bool gameLayout = false;
    // The entries the writer adds itself; an input of the same entry name
    // would be lost.
    std::vector<SMcGeneratedEntry> generated;
    // Folders of installed games: a missing package found there is still
    // missing, and the finding says that the user has it.
    std::vector<std::string> installedFolders;
    // The games' own files; without them (or without any data in them) the
    // deny list tells the games' own packages.
    const CStockData* stock = nullptr;
    // The user's game folder, when known: it decides the game (unless the
    // packages are of the other engine generation), its copies of the
    // game's own files are compared with the release's, and the objects
    // imported from them are checked.
    const SGameInstall* install = nullptr;
    // Installs found on this machine (FindGameInstalls): without install,
    // the first of the release's game serves as the user's game folder.
    std::vector<SGameInstall> foundInstalls;
};

// The game a release is for, and why: the user's game folder when it is of
// the packages' engine generation; else the packages' versions and
// licensees, and imports of packages that only one of the generation's two
// games has (Unreal's packages are older than version 68, UT2004's from 121
// or of licensee 29).
struct SMcGameChoice {
    EGame game = EGame::Unknown;
    std::string reason;  // "package version 69 and the import of Botpack", "the game folder /games/ut"
};
SMcGameChoice ChooseReleaseGame(const CMcDoc& doc, const SMcCheckOptions& options = {});

// The check's result: the game the release is for, and the findings.
struct SMcReleaseCheck {
    EGame game = EGame::Unknown;
    std::string gameReason;  // "package version 69 and the import of Botpack", "the game folder /games/ut"
    std::vector<SMcFinding> findings;
};

// What the check knows of the user's games: the games' stock data, the game
// folder (given, or the project's), else the installs found on this machine.
// The options made of it point into it.
struct SMcGameKnowledge {
    CStockData stock;
    std::optional<SGameInstall> install;
    std::vector<SGameInstall> found;

    SMcCheckOptions CheckOptions() const;
    // The resolver's options for the document's release, its game decided
    // as the check decides it.
    SMcResolveOptions ResolveOptions(const CMcDoc& doc) const;
};
// The stock data beside the executable and the game folder; an empty
// folder: the installs FindGameInstalls finds. Throws CError(folder, "Not a
// game folder: ...") when the folder is none.
SMcGameKnowledge LoadGameKnowledge(const std::string& exePath, const std::string& folder);
// LoadGameKnowledge with the document's game folder; one that is no game
// folder (a project from another machine) is passed by for the installed
// games.
SMcGameKnowledge LoadGameKnowledgeFor(const std::string& exePath, const CMcDoc& doc);

// Checks the release of the document. Findings come errors first, then
// warnings, then notes; within a severity in the order of the list above and
// of the inputs. The document may be one built in memory; nothing is changed.
SMcReleaseCheck CheckReleaseOf(const CMcDoc& doc, const SMcCheckOptions& options = {});
std::vector<SMcFinding> CheckRelease(const CMcDoc& doc, const SMcCheckOptions& options = {});
// "Game: Unreal Tournament (package version 69 and the import of Botpack)",
// "Game: unknown (no package)".
std::string GameLine(const SMcReleaseCheck& check);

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
