// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli add: adds files to a project and searches for the packages
// they need.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Cli.h"
#include "CliDependencies.h"
#include "CliGame.h"
#include "CliPaths.h"
#include "CliProject.h"
#include "TerminalProgress.h"
#include "foundation/Error.h"
#include "foundation/IniFile.h"
#include "platform/FileStatus.h"
#include "project/Job.h"
#include "project/McDoc.h"

namespace {

// Why AddInput would refuse the file, or nothing when it would take it.
struct SRefusal {
    std::string reason;
    bool failure = true;  // false: a file that is meant to stay out (the deny list)
};

std::optional<SRefusal> RefusalOf(const CMcDoc& doc, const std::string& path) {
    if (doc.HasInput(path)) return SRefusal{"already in the project"};
    if (auto same = doc.GetSameInput(path))
        return SRefusal{"the same file as the input " + CliPrintable(*same)};
    if (doc.IsDenied(path))
        return SRefusal{"on the deny list (one of the games' own files), not added", false};
    // A name the project file cannot hold would make the save refuse the
    // whole project after the file was listed as added.
    if (const char* problem = CWinIniItem("File", path).LineProblem())
        return SRefusal{std::string_view(problem) == "Line too long"
                            ? "name too long for a project file"
                            : "name holds a line end, which a project file cannot"};
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return SRefusal{std::strerror(errno)};
    if (S_ISDIR(st.st_mode)) return SRefusal{"Is a directory: add the files in it (DIR/*)"};
    if (!doc.DetectFileType(path)) return SRefusal{"no selected file type matches"};
    return std::nullopt;
}

// Unticks the active deny entries that the stock data names as other games'
// own packages only, for the game of the document's release; returns them.
std::vector<std::string> ReleaseOtherGamesEntries(CMcDoc& doc, const SMcGameKnowledge& game) {
    std::vector<std::string> released;
    const EGame release = ChooseReleaseGame(doc, game.CheckOptions()).game;
    if (release == EGame::Unknown || game.stock.Empty()) return released;
    for (const CMcString& deny : doc.GetDenyList()) {
        if (!deny.GetSelect()) continue;
        const std::vector<EGame> games = game.stock.GamesOf(deny.Get());
        if (!games.empty() && std::find(games.begin(), games.end(), release) == games.end())
            released.push_back(deny.Get());
    }
    for (const std::string& name : released) doc.SetDenySelect(name, false);
    return released;
}

void ListInput(std::ostream& out, const char* verb, const CMcInput& input) {
    out << verb << " " << CliPrintable(input.GetName()) << " as "
        << CliPrintable(input.GetFileType().GetName()) << "\n";
}

int RunAdd(CliContext& ctx) {
    const CliArgs args(ctx.args, {"--progress", "--new"}, {"--game"});
    args.Expect(2);
    const std::string& project = args.Positional()[0];
    const bool made = !CFileStatus::Query(project);
    return CliEditProject(ctx, project, args.Has("--new"), [&](CMcDoc& doc) {
        int status = 0;
        for (std::size_t i = 1; i < args.Positional().size(); ++i) {
            const std::string& given = args.Positional()[i];
            const std::string path = CliAbsolutePath(given);
            if (const auto refusal = RefusalOf(doc, path)) {
                ctx.err << "modcrate-cli add: " << (refusal->failure ? "" : "warning: ")
                        << CliPrintable(given) << ": " << refusal->reason << "\n";
                if (refusal->failure) status = 1;
                continue;
            }
            doc.AddInput(path);
            ListInput(ctx.out, "added", doc.GetInputs().back());
        }
        // --new makes no project of nothing.
        if (made && doc.GetInputs().empty() && status != 0)
            throw CError::File(project, "Not made: no FILE was added");

        // The game folder's search paths are searched too, for this run.
        const SMcGameKnowledge game = CliGame(ctx, args, &doc);
        std::vector<std::string> gamePaths;
        if (game.install)
            for (const std::string& folder : game.install->Folders())
                if (!doc.GetSamePath(folder) && CFileStatus::Query(folder)) {
                    doc.AddPath(folder);
                    doc.SetPathSelect(folder, true);
                    gamePaths.push_back(folder);
                }
        // The deny entries that are other games' own packages only (Unreal's
        // music for a UT99 map) do not keep the release's packages out.
        const std::vector<std::string> released = ReleaseOtherGamesEntries(doc, game);
        const std::size_t before = doc.GetInputs().size();
        CTerminalProgress view = CTerminalProgress::ForStandardError(args.Has("--progress"));
        RunJob(doc, SearchPackagesJob, kSearchJobTitle, &view);
        for (std::size_t i = before; i < doc.GetInputs().size(); ++i)
            ListInput(ctx.out, "found", doc.GetInputs()[i]);

        const SMcDependencyReport report = FindMissingPackages(doc, game.ResolveOptions(doc));
        for (const std::string& folder : gamePaths) doc.RemovePath(folder);
        for (const std::string& name : released) doc.SetDenySelect(name, true);
        for (const SMcMissingPackage& package : report.missing)
            ctx.err << "modcrate-cli add: warning: " << CliMissingPackageLine(package) << "\n";
        for (const SMcUnreadableInput& input : report.unreadable)
            ctx.err << "modcrate-cli add: warning: " << CliUnreadableInputLine(input) << "\n";
        return status;
    });
}

const std::string kAddHelp = std::string(
                                 "Adds each FILE that a selected file type recognises, then searches the\n"
                                 "selected search paths for the packages the files import (and those\n"
                                 "packages' own imports) and adds them too. A FILE that is already in the\n"
                                 "project, missing, a folder or of no known type is reported and skipped;\n"
                                 "the others are still added, and the exit status is 1. A FILE on the deny\n"
                                 "list (one of the games' own files) is skipped with a warning and the\n"
                                 "exit status stays 0. Imported packages that are still missing afterwards\n"
                                 "are listed as warnings (see deps).\n"
                                 "\n"
                                 "Options:\n"
                                 "  --new       make the project from the defaults when it does not exist\n"
                                 "  --progress  draw the progress line even when standard error is not a\n"
                                 "              terminal\n") +
                             kCliGameHelp +
                             "              (its search paths are searched too, for this run)\n";

CliRegistrar reg{{"add", "PROJECT.mcp FILE... [--new] [--game DIR] [--progress]",
                  "Add files and the packages they import from the search paths", kAddHelp.c_str(), RunAdd}};

}  // namespace
