// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli check and uncheck: the check mark of inputs, which decides
// whether a ZIP or TAR release packs them and the package search follows them.
#include <ostream>

#include "Cli.h"
#include "CliProject.h"
#include "project/McDoc.h"

namespace {

int SetChecks(CliContext& ctx, const char* command, bool select) {
    const CliArgs args(ctx.args, {});
    args.Expect(2);
    const std::vector<std::string> files(args.Positional().begin() + 1, args.Positional().end());
    return CliEditProject(ctx, args.Positional()[0], false, [&](CMcDoc& doc) {
        return CliForEachInput(ctx, command, files, doc,
                               [&](const std::string& path) { doc.SetInputSelect(path, select); });
    });
}

int RunCheck(CliContext& ctx) {
    return SetChecks(ctx, "check", true);
}
int RunUncheck(CliContext& ctx) {
    return SetChecks(ctx, "uncheck", false);
}

constexpr const char* kHelp =
    "A checked input goes into ZIP and TAR releases and is followed by the\n"
    "package search; a UMOD package takes every input. A FILE that is not in the\n"
    "project is reported and skipped; the others are still done, and the exit\n"
    "status is 1.\n";

CliRegistrar checkReg{{"check", "PROJECT.mcp FILE...", "Set the check mark of inputs", kHelp, RunCheck}};
CliRegistrar uncheckReg{
    {"uncheck", "PROJECT.mcp FILE...", "Clear the check mark of inputs", kHelp, RunUncheck}};

}  // namespace
