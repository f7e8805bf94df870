// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli readme: the project's readme as a release carries it (the
// template filled in, CR LF line ends), or with --name its file name.
#include <unistd.h>

#include <ostream>

#include "Cli.h"
#include "CliProject.h"
#include "CliText.h"
#include "packaging/ReadmeTemplate.h"
#include "project/McDoc.h"

namespace {

// The text as is for a file or a pipe; on a terminal, its control
// characters escaped.
std::string Shown(const std::string& text) {
    return ::isatty(STDOUT_FILENO) == 1 ? CliPrintableText(text) : text;
}

int RunReadme(CliContext& ctx) {
    const CliArgs args(ctx.args, {"--name"});
    args.Expect(1, 1);
    CMcDoc doc;
    CliLoadProject(doc, ctx, args.Positional()[0]);
    if (args.Has("--name")) {
        const auto name = MakeReadmeFileName(doc);
        if (!name) {
            ctx.err << "modcrate-cli readme: the project gives the readme no file name\n";
            return 0;
        }
        ctx.out << Shown(*name) << "\n";
        return 0;
    }
    const auto readme = MakeReadme(doc);
    if (!readme) {
        ctx.err << "modcrate-cli readme: the template gives no readme\n";
        return 0;
    }
    ctx.out << Shown(*readme);
    return 0;
}

CliRegistrar reg{{"readme", "PROJECT.mcp [--name]", "Print the filled readme template (or its file name)",
                  "Prints the readme as a release carries it: the template with its fields\n"
                  "filled in from the project and its map, with CR LF line ends.\n"
                  "\n"
                  "Options:\n"
                  "  --name  print the readme's file name instead\n",
                  RunReadme}};

}  // namespace
