// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli lint: the release check of a project.
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "Cli.h"
#include "CliCheck.h"
#include "CliGame.h"
#include "CliJson.h"
#include "CliProject.h"
#include "CliText.h"
#include "foundation/CodePage.h"
#include "project/McDoc.h"

namespace {

int RunLint(CliContext& ctx) {
    const CliArgs args(ctx.args, {"--json"}, {"--game"});
    args.Expect(1, 1);
    CMcDoc doc;
    CliLoadProject(doc, ctx, args.Positional()[0]);
    const SMcGameKnowledge game = CliGame(ctx, args, &doc);
    const SMcReleaseCheck check = CheckReleaseOf(doc, game.CheckOptions());
    const std::vector<SMcFinding>& findings = check.findings;
    const std::size_t errors = CountFindings(findings, EMcSeverity::Error);
    if (args.Has("--json")) {
        using nlohmann::json;
        json list = json::array();
        for (const SMcFinding& f : findings)
            list.push_back({{"severity", SeverityName(f.severity)},
                            {"kind", FindingKindName(f.kind)},
                            {"files", f.files},
                            {"package", JsonTextOrNull(Cp1252ToUtf8(f.package))},
                            {"location", JsonTextOrNull(f.location)},
                            {"text", f.text},
                            {"userHasIt", f.userHasIt}});
        const json document = {{"schemaVersion", 1},
                               {"project", args.Positional()[0]},
                               {"game", GameKey(check.game)},
                               {"gameReason", check.gameReason},
                               {"errors", errors},
                               {"warnings", CountFindings(findings, EMcSeverity::Warning)},
                               {"notes", CountFindings(findings, EMcSeverity::Note)},
                               {"findings", list}};
        ctx.out << document.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    } else {
        ctx.out << CliPrintable(GameLine(check)) << "\n";
        for (const SMcFinding& f : findings) ctx.out << CliFindingLine(f) << "\n";
    }
    return errors > 0 ? 1 : 0;
}

const std::string kLintHelp =
    "Checks the release the project makes of its checked inputs. It first\n"
    "prints the game the release is for (decided by the game folder, else by\n"
    "the packages' versions, licensees and imports), then each finding,\n"
    "errors first:\n"
    "  error    an input whose file is missing or unreadable; a package that is\n"
    "           empty or unreadable; an imported package (also through another\n"
    "           package of the release, sound and music packages included)\n"
    "           that is neither a package input, nor one of the game's own,\n"
    "           nor a package in a selected search path (an .int, .ini or\n"
    "           other companion file of that name does not count); an object\n"
    "           imported from a package of the release or the game folder\n"
    "           that the package does not hold; an input named like one of\n"
    "           the game's own files that differs from the game folder's copy;\n"
    "           two inputs that become the same archive entry (ignoring case)\n"
    "  warning  an imported package found in a search path, or unchecked, that\n"
    "           does not ship; a texture, sound, music, mesh or animation\n"
    "           package nothing imports; an input that is one of the game's\n"
    "           own files (maps included), or named like one but of none of\n"
    "           the versions known; packages of both engine generations\n"
    "Exits 1 when there is an error. zip, gzip, umod and redirect run the same\n"
    "check and write nothing when it finds an error.\n"
    "\n"
    "Options:\n"
    "  --json      print {\"schemaVersion\": 1, \"project\", \"game\",\n"
    "              \"gameReason\", \"errors\", \"warnings\", \"notes\", \"findings\":\n"
    "              [{\"severity\", \"kind\", \"files\", \"package\", \"location\",\n"
    "              \"text\", \"userHasIt\"}...]} (docs/json.md)\n" +
    std::string(kCliGameHelp);

CliRegistrar reg{{"lint", "PROJECT.mcp [--json] [--game DIR]",
                  "Check what the release lacks, ships for nothing or breaks", kLintHelp.c_str(), RunLint}};

}  // namespace
