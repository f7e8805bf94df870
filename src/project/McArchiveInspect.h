// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// InspectArchive: what a downloaded release holds and what it lacks, without
// touching the user's folders: the archive is unpacked into a private
// temporary folder (removed again), each file typed by the default
// project's file types, its packages and maps read, and the release checked
// as if it were a project whose inputs are the archive's files. The game
// folders of the default project do not count as places where a missing
// package may be found (a player may not have it), but a package found
// there is marked as one the user has.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/read/ArchiveExtract.h"
#include "project/GameInstall.h"

struct SMcInspectPackage {
    std::uint16_t version = 0;
    std::uint16_t licensee = 0;
    std::vector<std::string> imports;  // the packages it depends on
};

struct SMcInspectLevel {
    std::string title;
    std::string author;
    std::string idealPlayers;
    std::string enterText;
    int screenshots = 0;
};

struct SMcInspectEntry {
    SArchiveItem item;
    std::optional<std::string> fileType;  // the first selected type matching it
    std::optional<SMcInspectPackage> package;
    std::optional<SMcInspectLevel> level;  // for a file whose type shows the level
};

// One finding of the release check, or an entry refused on unpacking.
struct SMcInspectFinding {
    std::string severity;              // "error", "warning", "note"
    std::string kind;                  // "missingPackage", "badPackage", "refusedEntry", ...
    std::string package;               // the imported package it is about, if any
    std::vector<std::string> entries;  // the release paths (or stored names) it concerns
    std::string location;              // where that package was found, if anywhere
    std::string message;               // one line for the user
    bool userHasIt = false;            // a missing package that sits in the user's game folders
};

struct SMcInspection {
    std::string archive;
    std::string format;
    std::string game;                  // the GameKey of the game the release is for
    std::string gameLine;              // "Game: Unreal Tournament (package version 69)"
    std::optional<std::string> error;  // the archive could not be read at all
    std::vector<SMcInspectEntry> entries;
    std::vector<SMcInspectFinding> findings;

    // Whether inspect should fail: the archive unreadable, or a finding
    // of severity "error" (refused entries are errors).
    bool HasErrors() const;
};

// What the check knows of the user's games.
struct SMcInspectOptions {
    // The user's game folder (--game): decides the game and what the user has.
    std::optional<SGameInstall> install;
    // The games found on this machine, used where no folder is given.
    std::vector<SGameInstall> foundInstalls;
};

// Never throws for a fault of the archive (it goes into error); exePath
// names the executable whose default project gives the file types, deny
// list and game folders, and beside which the games' stock data lies.
// progress is called as ExtractArchive calls it; what it throws, other than
// a CError, ends the inspection (the scratch folder goes) and is passed on.
SMcInspection InspectArchive(const std::string& archive, const std::string& exePath,
                             const SMcInspectOptions& options = {}, const ArchiveProgressFn& progress = {});
