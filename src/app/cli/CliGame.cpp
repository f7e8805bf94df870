// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "CliGame.h"

#include "CliPaths.h"
#include "foundation/Error.h"

SMcCheckOptions SCliGame::CheckOptions() const {
    SMcCheckOptions options;
    options.stock = &stock;
    if (install) options.install = &*install;
    options.foundInstalls = found;
    return options;
}

SMcResolveOptions SCliGame::ResolveOptions(const CMcDoc& doc) const {
    SMcResolveOptions options;
    options.stock = &stock;
    options.game = ChooseReleaseGame(doc, CheckOptions()).game;
    if (install && install->game == options.game) options.install = &*install;
    return options;
}

SCliGame CliGame(const CliContext& ctx, const CliArgs& args) {
    SCliGame game;
    game.stock = CStockData::ForExecutable(ctx.exePath.string());
    if (const std::optional<std::string> dir = args.Value("--game")) {
        game.install = ReadGameInstall(CliAbsolutePath(*dir));
        if (!game.install)
            throw CError(*dir,
                         "Not a game folder: its System folder holds none of UnrealTournament.ini, "
                         "UT2004.ini, UT2003.ini and Unreal.ini");
    } else {
        game.found = FindGameInstalls();
    }
    return game;
}
