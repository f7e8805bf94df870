// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The check of a game server: what will fail for its clients.
//
// Errors:
//   missingPackage, missingObject, badPackage  the release check's findings
//       for the packages clients download (ServerRedirect.h): a map or
//       package that will not load
//   missingServerPackage  a ServerPackages entry of the ini that no package
//       of the server's paths answers
//   modifiedGameFile  a file named like one of the game's own that matches
//       none of its known versions: clients get a version mismatch
//   redirectFolder  the redirect folder cannot be brought in step (a file
//       there of a package's name that this program did not write, ...)
// Warnings, with a redirect folder:
//   outOfStep  a compressed file missing there or out of date
//   staleRedirectFile  a compressed file this program wrote whose package
//       left the server
//   foreignRedirectFile  a file there that this program did not write
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "packaging/ServerRedirect.h"
#include "project/ReleaseCheck.h"

struct SMcServerFinding {
    EMcSeverity severity = EMcSeverity::Error;
    std::string kind;     // the camelCase word above
    std::string file;     // the file it concerns, if any
    std::string package;  // the package it is about, if any
    std::string text;     // one line for the user
};

// What clients download for one map.
struct SMcMapDownload {
    struct SItem {
        std::string path;
        std::uint64_t size = 0;
        // The size of its compressed file in the redirect folder; nothing
        // without a folder or when the file is not there.
        std::optional<std::uint64_t> compressed;
    };
    std::string map;
    std::vector<SItem> packages;  // the map first, then what it imports, in order
};

struct SMcServerCheck {
    SMcServerSet set;
    std::vector<SMcServerFinding> findings;  // errors first
    // What every client downloads on joining, whatever the map: the
    // ServerPackages and what they import (map is empty).
    SMcMapDownload serverPackages;
    std::vector<SMcMapDownload> maps;
};

// Checks the server in install. exePath finds the default project (its file
// types and deny list); redirect, when given, is the server's redirect folder.
SMcServerCheck CheckServer(const SGameInstall& install, const CStockData& stock, const std::string& exePath,
                           const std::optional<std::string>& redirect);
