// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli paths: edits the folders a project searches for packages.
#include <ostream>

#include "Cli.h"
#include "CliPaths.h"
#include "CliProject.h"
#include "CliText.h"
#include "platform/FileStatus.h"
#include "project/McDoc.h"

namespace {

// Takes a project, an action word and one or more folders, and applies the action to each folder
// inside the callback of CliEditProject. A folder that cannot be handled is reported, sets the
// status to 1 and is skipped, so the others are still done. The callback returns that status to
// CliEditProject.
int RunPaths(CliContext& ctx) {
    const CliArgs args(ctx.args, {"--new"});
    args.Expect(3);
    const std::string action = args.Positional()[1];
    // Tested before the project is opened, so a mistyped action never reaches the edit.
    if (action != "add" && action != "remove" && action != "select" && action != "unselect")
        throw CliUsageError("unknown action '" + action + "'");
    return CliEditProject(ctx, args.Positional()[0], args.Has("--new"), [&](CMcDoc& doc) {
        int status = 0;
        // Positions 0 and 1 are the project and the action; the folders start at 2.
        for (std::size_t i = 2; i < args.Positional().size(); ++i) {
            const std::string& given = args.Positional()[i];
            if (action == "add") {
                // Made absolute so that the stored path does not depend on the folder the command
                // was run from.
                const std::string dir = CliAbsolutePath(given);
                const auto dirStatus = CFileStatus::Query(dir);
                // The status is empty when nothing is there, so it has to be tested before it is
                // dereferenced.
                if (!dirStatus || !dirStatus->IsDirectory()) {
                    ctx.err << "modcrate-cli paths: " << CliPrintable(given) << ": not a directory\n";
                    status = 1;
                    continue;
                }
                // Refuses a second spelling of a folder that is already listed. The very same
                // spelling passes, so adding a path again selects it and adds its game subfolders.
                if (const auto same = doc.GetSamePath(dir); same && !doc.HasPath(dir)) {
                    ctx.err << "modcrate-cli paths: " << CliPrintable(given) << ": the same folder as the search path "
                            << CliPrintable(*same) << "\n";
                    status = 1;
                    continue;
                }
                // The folder itself and its standard game subfolders, all searched.
                doc.AddPath(dir);
                // Set explicitly because the path may have been on the list already with its mark
                // off.
                doc.SetPathSelect(dir, true);
                doc.AddGameFolder(dir);
                continue;
            }
            // The spelling as typed is tried first, so an entry can be named just as it is stored.
            // The disk is not looked at here, which lets a folder that no longer exists be taken
            // off the list.
            const std::string dir = doc.HasPath(given) ? given : CliAbsolutePath(given);
            if (!doc.HasPath(dir)) {
                ctx.err << "modcrate-cli paths: " << CliPrintable(given) << ": not a search path\n";
                status = 1;
                continue;
            }
            // Only remove, select and unselect get this far, so whatever is not "select" in the
            // last branch clears the mark.
            if (action == "remove")
                doc.RemovePath(dir);
            else
                doc.SetPathSelect(dir, action == "select");
        }
        return status;
    });
}

CliRegistrar reg{{"paths", "PROJECT.mcp add|remove|select|unselect DIR... [--new]",
                  "Edit the folders searched for packages",
                  "add puts each DIR and its standard game subfolders (Maps, System,\n"
                  "Textures, ...) on the search path list, all selected; remove takes a\n"
                  "search path off the list; select and unselect set its check mark (only\n"
                  "selected paths are searched). A DIR that is refused (no such folder, not\n"
                  "a search path) is reported and skipped; the others are still done, and\n"
                  "the exit status is 1.\n"
                  "\n"
                  "Options:\n"
                  "  --new  make the project from the defaults when it does not exist\n",
                  RunPaths}};

}  // namespace
