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
#include "CliPaths.h"
#include "CliProject.h"
#include "CliText.h"
#include "foundation/CodePage.h"
#include "foundation/Error.h"
#include "packaging/ReleaseCheckOptions.h"
#include "packaging/ServerCheck.h"
#include "packaging/ServerRedirectReport.h"
#include "project/McDoc.h"

namespace {

// The check of a game server's folder.
int RunServerLint(CliContext& ctx, const CliArgs& args, const SGameInstall& install) {
    // Stays empty without --redirect. That is also how the text output below knows whether to give
    // compressed totals.
    std::optional<std::string> redirect;
    if (const auto folder = args.Value("--redirect")) redirect = CliAbsolutePath(*folder);
    const CStockData stock = CStockData::ForExecutable(ctx.exePath.string());
    const SMcServerCheck check = CheckServer(install, stock, ctx.exePath.string(), redirect);
    std::size_t counts[3] = {};
    // The severity serves as the index, and the counts are read below as 0 errors, 1 warnings and
    // 2 notes. The order of the enumeration has to match, and a further severity would need a
    // larger array.
    for (const SMcServerFinding& f : check.findings) ++counts[static_cast<int>(f.severity)];
    if (args.Has("--json")) {
        using json = CliJson;
        json findings = json::array();
        for (const SMcServerFinding& f : check.findings)
            findings.push_back({{"severity", SeverityName(f.severity)},
                                {"kind", f.kind},
                                {"file", JsonTextOrNull(f.file)},
                                {"package", JsonTextOrNull(Cp1252ToUtf8(f.package))},
                                {"text", f.text}});
        // Serves both the ServerPackages and the maps, so their package lists have the same form.
        // A package without a compressed size gets null, which differs from a size of 0.
        const auto packagesOf = [](const SMcMapDownload& download) {
            json packages = json::array();
            for (const SMcMapDownload::SItem& item : download.packages)
                packages.push_back(
                    {{"file", item.path},
                     {"size", item.size},
                     {"compressedSize", item.compressed ? json(*item.compressed) : json(nullptr)}});
            return packages;
        };
        json maps = json::array();
        // A package needed by several maps is listed again under each of them, so adding up the
        // maps' sizes does not give the size of the server.
        for (const SMcMapDownload& map : check.maps) maps.push_back({{"map", map.map}, {"packages", packagesOf(map)}});
        const json document = {{"schemaVersion", kCliJsonSchemaVersion},
                               {"server", args.Positional()[0]},
                               {"game", GameKey(install.game)},
                               {"errors", counts[0]},
                               {"warnings", counts[1]},
                               {"notes", counts[2]},
                               {"findings", findings},
                               {"serverPackages", packagesOf(check.serverPackages)},
                               {"maps", maps}};
        CliPrintJson(ctx.out, document);
    } else {
        ctx.out << "Game: " << GameTitle(install.game) << " (" << CliPrintable(install.ini) << ")\n";
        for (const SMcServerFinding& f : check.findings)
            ctx.out << SeverityName(f.severity) << ": " << CliPrintable(f.text) << "\n";
        // Prints a line with the totals, then one line per package. The first parameter is printed
        // as it comes, so a caller has to escape a map's name beforehand, as the loop at the end
        // does.
        const auto print = [&](const std::string& what, const SMcMapDownload& download) {
            std::uint64_t total = 0;
            std::uint64_t compressed = 0;
            bool allCompressed = true;
            for (const SMcMapDownload::SItem& item : download.packages) {
                total += item.size;
                // A missing size counts as 0, which makes the sum too small; allCompressed records
                // this, and the sum is then not shown.
                compressed += item.compressed.value_or(0);
                // Stays true only while each package has a compressed size. For packages of 300
                // and 200 bytes of which only the first has one, of 100 bytes, the total line
                // gives 500 bytes and no compressed total, while the first package's own line
                // still gives its 100.
                allCompressed = allCompressed && item.compressed;
            }
            ctx.out << "download " << what << ": " << download.packages.size()
                    << (download.packages.size() == 1 ? " package, " : " packages, ") << BytesText(total);
            // The test for redirect covers an empty list: without packages allCompressed keeps its
            // initial true, and the line would otherwise speak of compressed files although no
            // folder was given.
            if (allCompressed && redirect) ctx.out << ", " << BytesText(compressed) << " compressed";
            ctx.out << "\n";
            for (const SMcMapDownload::SItem& item : download.packages) {
                ctx.out << "  " << CliPrintable(item.path) << ": " << BytesText(item.size);
                if (item.compressed) ctx.out << ", " << BytesText(*item.compressed) << " compressed";
                ctx.out << "\n";
            }
        };
        // Every client downloads the ServerPackages on joining, besides
        // what the map it joins needs.
        if (!check.serverPackages.packages.empty()) print("by every client (ServerPackages)", check.serverPackages);
        for (const SMcMapDownload& map : check.maps) print(CliPrintable(map.map), map);
    }
    // Warnings and notes leave the status at 0.
    return counts[0] > 0 ? 1 : 0;
}

int RunLint(CliContext& ctx) {
    const CliArgs args(ctx.args, {"--json"}, {"--game", "--redirect"});
    args.Expect(1, 1);
    // The argument is first tried as a game or server folder; only when CliServerFolder() returns
    // nothing is it loaded as a project. The two checks share the options but not the report.
    if (const auto install = CliServerFolder(args.Positional()[0])) return RunServerLint(ctx, args, *install);
    // Only a project gets this far, and the project check does not use a redirect folder. The
    // option is refused before the project is loaded, so that it is not silently ignored.
    if (args.Value("--redirect"))
        throw CliUsageError("--redirect takes a game or server folder, not a project");
    CMcDoc doc;
    // Has to come before CliGame() and the check, since both are given the loaded document.
    CliLoadProject(doc, ctx, args.Positional()[0]);
    const SMcGameKnowledge game = CliGame(ctx, args, &doc);
    // A project can be released in several forms; lint checks it as a ZIP. The game found for the
    // project goes in through the check options.
    const SMcReleaseCheck check =
        CheckReleaseOf(doc, ReleaseCheckOptions(doc, EMcReleaseKind::Zip, game.CheckOptions()));
    const std::vector<SMcFinding>& findings = check.findings;
    // Counted once, for the JSON document and for the exit status, so the two agree.
    const std::size_t errors = CountFindings(findings, EMcSeverity::Error);
    if (args.Has("--json")) {
        using json = CliJson;
        json list = json::array();
        // The list keeps the order the check returned. Only the package name is converted from the
        // Western code page; the other texts are passed on as they are.
        for (const SMcFinding& f : findings)
            list.push_back({{"severity", SeverityName(f.severity)},
                            {"kind", FindingKindName(f.kind)},
                            {"files", f.files},
                            {"package", JsonTextOrNull(Cp1252ToUtf8(f.package))},
                            {"location", JsonTextOrNull(f.location)},
                            {"text", f.text},
                            {"userHasIt", f.userHasIt}});
        // Each inner pair starts with a string, which makes the JSON library build an object from
        // the braces instead of an array.
        const json document = {{"schemaVersion", kCliJsonSchemaVersion},
                               {"project", args.Positional()[0]},
                               {"game", GameKey(check.game)},
                               {"gameReason", check.gameReason},
                               {"errors", errors},
                               {"warnings", CountFindings(findings, EMcSeverity::Warning)},
                               {"notes", CountFindings(findings, EMcSeverity::Note)},
                               {"findings", list}};
        CliPrintJson(ctx.out, document);
    } else {
        // Printed ahead of the findings, as they depend on the game the release is taken to be
        // for.
        ctx.out << CliPrintable(GameLine(check)) << "\n";
        for (const SMcFinding& f : findings) ctx.out << CliFindingLine(f) << "\n";
    }
    // Decided by errors alone and the same with --json, so a script can use the status without
    // reading the output.
    return errors > 0 ? 1 : 0;
}

// Defined before the registrar below, which keeps a pointer into this string; the other order
// would take the pointer before the string is constructed.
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
    "           two inputs that become the same archive entry, or the generated\n"
    "           readme that would replace an input (entry names of the ZIP path\n"
    "           mode, ignoring case)\n"
    "  warning  an imported package found in a search path, or unchecked, that\n"
    "           does not ship; a texture, sound, music, mesh or animation\n"
    "           package that nothing imports and no shipped settings or\n"
    "           localisation file names; an input that is one of the game's\n"
    "           own files (maps included), or named like one but of none of\n"
    "           the versions known; packages of both engine generations\n"
    "Exits 1 when there is an error. zip, gzip, umod and redirect run the same\n"
    "check on the release they write (umod: with its manifests and every\n"
    "input) and write nothing when it finds an error.\n"
    "\n"
    "SERVERDIR, a game or server folder (see redirect), is checked for what\n"
    "its clients download: errors for a map or package that will not load\n"
    "(missing packages or objects), a ServerPackages entry that does not\n"
    "exist, and a file named like one of the game's own that matches none of\n"
    "its versions; with --redirect OUTDIR, warnings for compressed files there\n"
    "that are missing or out of date, stale (their package left the server) or\n"
    "not written by this program. Then what every client downloads on\n"
    "joining (the ServerPackages and their imports) and, per map, the\n"
    "packages a client downloads for it, with their sizes (compressed, from\n"
    "OUTDIR).\n"
    "\n"
    "Options:\n"
    "  --json      print {\"schemaVersion\": 1, \"project\", \"game\",\n"
    "              \"gameReason\", \"errors\", \"warnings\", \"notes\", \"findings\":\n"
    "              [{\"severity\", \"kind\", \"files\", \"package\", \"location\",\n"
    "              \"text\", \"userHasIt\"}...]} (docs/json.md); for SERVERDIR\n"
    "              {\"schemaVersion\": 1, \"server\", \"game\", \"errors\",\n"
    "              \"warnings\", \"notes\", \"findings\": [{\"severity\", \"kind\",\n"
    "              \"file\", \"package\", \"text\"}...], \"maps\": [{\"map\",\n"
    "              \"packages\": [{\"file\", \"size\", \"compressedSize\"}...]}...]}\n"
    "  --redirect OUTDIR  (SERVERDIR) the server's redirect folder\n" +
    std::string(kCliGameHelp);

// One command with two kinds of argument: RunLint() tells a project from a server folder itself,
// so both are registered under the same name.
CliRegistrar reg{{"lint", "PROJECT.mcp|SERVERDIR [--json] [--game DIR] [--redirect OUTDIR]",
                  "Check what the release lacks, ships for nothing or breaks", kLintHelp.c_str(), RunLint}};

}  // namespace
