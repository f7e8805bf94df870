// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The user's game as the commands that check a release know it: --game DIR,
// else the games installed on this machine; and the games' stock data
// beside the executable.
#pragma once

#include <optional>
#include <vector>

#include "Cli.h"
#include "project/GameInstall.h"
#include "project/GameStock.h"
#include "project/ReleaseCheck.h"

struct SCliGame {
    CStockData stock;
    std::optional<SGameInstall> install;  // --game DIR
    std::vector<SGameInstall> found;      // installs found on this machine, without --game

    // The check's options with this knowledge (they point into this object).
    SMcCheckOptions CheckOptions() const;
    // The resolver's options for the doc's release, its game decided as the
    // release check decides it.
    SMcResolveOptions ResolveOptions(const CMcDoc& doc) const;
};

// Reads --game DIR (a game or server folder, or its System folder; a CError
// naming DIR when it is none) and the stock data of ctx's executable.
SCliGame CliGame(const CliContext& ctx, const CliArgs& args);

// The help of the option.
inline constexpr const char* kCliGameHelp =
    "  --game DIR  the game folder (a client install or a server folder whose\n"
    "              System holds the game's ini): its search paths say what the\n"
    "              user has, and its copies of the game's own files are\n"
    "              compared with the release's. Without it, the folders the\n"
    "              Wine registry names, ~/.utpg, ~/.ut2004 and the usual install\n"
    "              folders are looked at\n";
