// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// A game server's folder as the source of its redirect folder.
//
// What clients may download from a server: every map in the server's search
// paths that is not the game's own, the packages those maps import (through
// the game's search paths, in order, and through the imports of those), and
// the ServerPackages of the server's ini ([Engine.GameEngine]) with their
// imports. Never the game's own files, nor a package marked server-side
// only, nor one the ini names only in ServerActors.
//
// The redirect folder is kept in step through a state file in it
// (kServerStateName) recording, for each compressed file written, its
// package's path, size, time and fingerprint (RedirectFingerprint), and the
// compressed file's own size and time. A run writes only what is new or
// changed: a package whose size and time are as recorded is not read at
// all; one whose time changed is read and compared by its fingerprint. A
// compressed file that is missing or was changed by someone else is written
// again.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "packaging/RedirectRelease.h"
#include "project/GameInstall.h"
#include "project/GameStock.h"

// One package clients may download.
struct SMcServerPackage {
    std::string path;     // the package file
    std::string nameExt;  // its file name
    std::string reason;   // "map", "ServerPackages", "imported by DM-Foo.unr"
    std::uint64_t size = 0;
    std::vector<std::string> imports;  // paths of the chosen packages it imports
};

// A package name the server's ini or a chosen package refers to that no
// package of the search paths answers, and who refers to it.
struct SMcServerMissing {
    std::string package;
    std::string referrer;  // "ServerPackages" or the importer's file name
};

struct SMcServerSet {
    SGameInstall install;
    // Maps first (by name), then the ServerPackages in the ini's order, each
    // followed by the packages it brings in.
    std::vector<SMcServerPackage> packages;
    std::vector<SMcServerMissing> missing;
    // Packages left out: server-side only, or named only in ServerActors.
    std::vector<std::string> serverOnly;
    // Files of the search paths that could not be read as packages.
    std::vector<std::string> unreadable;
};

// Chooses what clients of the server in install may download; stock tells
// the game's own files.
SMcServerSet ChooseServerPackages(const SGameInstall& install, const CStockData& stock);

inline constexpr const char* kServerStateName = ".modcrate-redirect";

enum class EMcServerAction { Write, Keep, Remove, Stale };

struct SMcServerStep {
    EMcServerAction action = EMcServerAction::Write;
    std::string output;  // the compressed file
    std::string input;   // the package; empty for Remove and Stale
    std::uint64_t inputBytes = 0;
    std::uint64_t outputBytes = 0;  // of the file kept, removed or written; 0 before writing
    std::string why;                // "new", "changed", "missing", "replaced by someone else", ...
};

struct SMcServerOptions {
    SMcRedirectOptions redirect;  // folder, format, signature, threads; replace: foreign files
    bool prune = false;           // remove compressed files of packages that left the server
    bool dryRun = false;          // plan only
    // Asked of a file in the folder that this program did not write:
    // whether to replace it (it may throw a refusal of its own); nothing:
    // redirect.replace answers.
    std::function<bool(const std::string& path)> replaceForeign;
};

// What replaceForeign is asked about.
inline constexpr const char* kServerForeignFile = "not written by this program";

struct SMcServerResult {
    // Why the run stopped: the error, or kReleaseCancelled; nothing on success.
    std::optional<CError> error;
    std::vector<SMcServerStep> steps;  // in the set's order, then removals
    std::vector<SMcRedirectFile> written;

    bool Ok() const { return !error; }
};

// The steps that bring the redirect folder in step with the set, and with
// a dry run nothing more; otherwise takes them (compressing through the
// notification n) and records the state. Errors name the file.
SMcServerResult SyncServerRedirect(const SMcServerSet& set, const SMcServerOptions& options,
                                   CZipNotification& n);

const char* ServerActionName(EMcServerAction action);  // "write", "keep", "remove", "stale"
