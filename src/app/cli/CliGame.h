// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The user's game as the commands that check a release know it: --game DIR,
// else the project's game folder, else the games installed on this
// machine; and the games' stock data beside the executable.
#pragma once

#include <optional>
#include <string>

#include "Cli.h"
#include "project/GameInstall.h"
#include "project/ReleaseCheck.h"

class CMcDoc;

// Reads --game DIR (a game or server folder, or its System folder; a CError
// naming DIR when it is none). Without it, the game folder of doc (when
// given and set; one that is no game folder is noted on standard error and
// passed by), else the installs found on this machine.
SMcGameKnowledge CliGame(const CliContext& ctx, const CliArgs& args, const CMcDoc* doc = nullptr);

// A command's argument that may name a game or server folder instead of a
// project: its install when arg is a folder (a CError naming arg when the
// folder is no game's), nothing when it is not a folder.
std::optional<SGameInstall> CliServerFolder(const std::string& arg);

// The help of the option.
inline constexpr const char* kCliGameHelp =
    "  --game DIR  the game folder (a client install or a server folder whose\n"
    "              System holds the game's ini): its search paths say what the\n"
    "              user has, and its copies of the game's own packages are\n"
    "              compared with the release's. Without it, the project's game\n"
    "              folder, else the folders the Wine registry names, ~/.utpg,\n"
    "              ~/.ut2004 and the usual install folders are looked at\n";
