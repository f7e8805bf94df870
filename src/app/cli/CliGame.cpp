// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "CliGame.h"

#include <ostream>

#include "CliPaths.h"
#include "CliText.h"
#include "foundation/Error.h"
#include "platform/FileStatus.h"
#include "project/McDoc.h"

std::optional<SGameInstall> CliServerFolder(const std::string& arg) {
    const auto status = CFileStatus::Query(arg);
    if (!status || !status->IsDirectory()) return std::nullopt;
    auto install = ReadGameInstall(CliAbsolutePath(arg));
    if (!install)
        throw CError::File(arg, "Is a directory, and no game or server folder (no System/ ini of a game)");
    return install;
}

SMcGameKnowledge CliGame(const CliContext& ctx, const CliArgs& args, const CMcDoc* doc) {
    const std::string exe = ctx.exePath.string();
    if (const std::optional<std::string> dir = args.Value("--game"))
        return LoadGameKnowledge(exe, CliAbsolutePath(*dir));
    if (doc && !doc->GetGameFolder().empty()) {
        try {
            return LoadGameKnowledge(exe, doc->GetGameFolder());
        } catch (const CError&) {
            ctx.err << "modcrate-cli: note: the project's game folder " << CliPrintable(doc->GetGameFolder())
                    << " is no game folder; looking for installed games\n";
        }
    }
    return LoadGameKnowledge(exe, {});
}
