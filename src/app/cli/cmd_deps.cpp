// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli deps: the packages the project's inputs import that the
// release would lack.
#include <nlohmann/json.hpp>
#include <ostream>

#include "Cli.h"
#include "CliDependencies.h"
#include "CliProject.h"
#include "foundation/CodePage.h"
#include "project/McDoc.h"

namespace {

int RunDeps(CliContext& ctx) {
    const CliArgs args(ctx.args, {"--json"});
    args.Expect(1, 1);
    CMcDoc doc;
    CliLoadProject(doc, ctx, args.Positional()[0]);
    const SMcDependencyReport report = FindMissingPackages(doc);
    if (args.Has("--json")) {
        using json = nlohmann::ordered_json;  // keys in the documented order
        json missing = json::array();
        for (const SMcMissingPackage& package : report.missing)
            missing.push_back({{"package", Cp1252ToUtf8(package.name)},
                               {"importedBy", package.importers},
                               {"notRegularFiles", package.notFiles}});
        json unreadable = json::array();
        for (const SMcUnreadableInput& input : report.unreadable)
            unreadable.push_back({{"file", input.path}, {"error", CliInnermostReason(input.reason)}});
        const json document = {
            {"schemaVersion", kCliJsonSchemaVersion}, {"missing", missing}, {"unreadable", unreadable}};
        ctx.out << document.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    } else {
        for (const SMcMissingPackage& package : report.missing)
            ctx.out << CliMissingPackageLine(package) << "\n";
        for (const SMcUnreadableInput& input : report.unreadable)
            ctx.err << "modcrate-cli deps: " << CliUnreadableInputLine(input) << "\n";
    }
    return report.Complete() ? 0 : 1;
}

CliRegistrar reg{{"deps", "PROJECT.mcp [--json]", "List the imported packages that the release lacks",
                  "Looks at the checked inputs whose file type has automatic search and lists\n"
                  "every package they import that is neither an input, nor on the active deny\n"
                  "list, nor found in a selected search path: its name and the inputs that\n"
                  "import it. An input whose imports cannot be read is reported on standard\n"
                  "error. Exits 1 when a package is missing or an input cannot be read, so\n"
                  "that a script can refuse to publish an incomplete release.\n"
                  "\n"
                  "Options:\n"
                  "  --json  print {\"schemaVersion\": 1, \"missing\": [{\"package\",\n"
                  "          \"importedBy\"}...], \"unreadable\": [{\"file\", \"error\"}...]}\n"
                  "          (docs/json.md)\n",
                  RunDeps}};

}  // namespace
