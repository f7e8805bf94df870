// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli deps: the packages the project's inputs import that the
// release would lack.
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "Cli.h"
#include "CliDependencies.h"
#include "CliJson.h"
#include "CliGame.h"
#include "CliProject.h"
#include "foundation/CodePage.h"
#include "project/McDoc.h"

namespace {

int RunDeps(CliContext& ctx) {
    const CliArgs args(ctx.args, {"--json"}, {"--game"});
    args.Expect(1, 1);
    CMcDoc doc;
    CliLoadProject(doc, ctx, args.Positional()[0]);
    const SMcGameKnowledge game = CliGame(ctx, args, &doc);
    const SMcDependencyReport report = FindMissingPackages(doc, game.ResolveOptions(doc));
    if (args.Has("--json")) {
        using json = CliJson;
        json missing = json::array();
        for (const SMcMissingPackage& package : report.missing)
            missing.push_back({{"package", Cp1252ToUtf8(package.name)},
                               {"importedBy", package.importers},
                               {"notRegularFiles", package.notFiles},
                               {"notPackages", package.notPackages},
                               {"userHasIt", !package.userHas.empty()},
                               {"location", JsonTextOrNull(package.userHas)}});
        json unreadable = json::array();
        for (const SMcUnreadableInput& input : report.unreadable)
            unreadable.push_back({{"file", input.path}, {"error", CliInnermostReason(input.reason)}});
        const json document = {
            {"schemaVersion", kCliJsonSchemaVersion}, {"missing", missing}, {"unreadable", unreadable}};
        CliPrintJson(ctx.out, document);
    } else {
        for (const SMcMissingPackage& package : report.missing)
            ctx.out << CliMissingPackageLine(package) << "\n";
        for (const SMcUnreadableInput& input : report.unreadable)
            ctx.err << "modcrate-cli deps: " << CliUnreadableInputLine(input) << "\n";
    }
    return report.Complete() ? 0 : 1;
}

const std::string kDepsHelp =
    std::string(
        "Looks at the checked package inputs (sound and music packages included)\n"
        "and lists every package they import that is neither a package input, nor\n"
        "one of the game's own (the game's stock files and the active deny list),\n"
        "nor a package file in a selected search path: its name and the inputs\n"
        "that import it. A file of that name that is no package (an .int, .ini,\n"
        "or a text file named like a package) does not count. An input whose\n"
        "imports cannot be read is reported on standard error. Exits 1 when a\n"
        "package is missing or an input cannot be read, so that a script can\n"
        "refuse to publish an incomplete release.\n"
        "\n"
        "Options:\n"
        "  --json      print {\"schemaVersion\": 1, \"missing\": [{\"package\",\n"
        "              \"importedBy\", \"notRegularFiles\", \"notPackages\"}...],\n"
        "              \"unreadable\": [{\"file\", \"error\"}...]} (docs/json.md)\n") +
    kCliGameHelp;

CliRegistrar reg{{"deps", "PROJECT.mcp [--json] [--game DIR]",
                  "List the imported packages that the release lacks", kDepsHelp.c_str(), RunDeps}};

}  // namespace
