// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli remove: takes files out of a project.
#include <ostream>

#include "Cli.h"
#include "CliProject.h"
#include "project/McDoc.h"

namespace {

// Removes the named files from the project's inputs; CliForEachInput applies the removal to each
// name, and its status becomes the result of the edit.
int RunRemove(CliContext& ctx) {
    const CliArgs args(ctx.args, {});
    args.Expect(2);
    // The first argument is the project, so the files start at the second; Expect(2) ensures there
    // is at least one.
    const std::vector<std::string> files(args.Positional().begin() + 1, args.Positional().end());
    // The false stands where other commands pass --new: a project is not created just to remove
    // files from it.
    return CliEditProject(ctx, args.Positional()[0], false, [&](CMcDoc& doc) {
        return CliForEachInput(ctx, "remove", files, doc,
                               [&](const std::string& path) { doc.RemoveInput(path); });
    });
}

CliRegistrar reg{{"remove", "PROJECT.mcp FILE...", "Remove files from a project",
                  "Removes each FILE (as given, or relative to the current folder) from the\n"
                  "inputs. A FILE that is not in the project is reported and skipped; the\n"
                  "others are still removed, and the exit status is 1.\n",
                  RunRemove}};

}  // namespace
