// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli lint: the release check of a project.
#include <nlohmann/json.hpp>
#include <ostream>

#include "Cli.h"
#include "CliCheck.h"
#include "CliJson.h"
#include "CliProject.h"
#include "CliText.h"
#include "foundation/CodePage.h"
#include "packaging/ReleaseCheckOptions.h"
#include "project/McDoc.h"

namespace {

int RunLint(CliContext& ctx) {
    const CliArgs args(ctx.args, {"--json"});
    args.Expect(1, 1);
    CMcDoc doc;
    CliLoadProject(doc, ctx, args.Positional()[0]);
    const std::vector<SMcFinding> findings = CheckRelease(doc, ReleaseCheckOptions(doc, EMcReleaseKind::Zip));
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
                            {"text", f.text}});
        const json document = {{"schemaVersion", 1},
                               {"project", args.Positional()[0]},
                               {"errors", errors},
                               {"warnings", CountFindings(findings, EMcSeverity::Warning)},
                               {"notes", CountFindings(findings, EMcSeverity::Note)},
                               {"findings", list}};
        ctx.out << document.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    } else {
        for (const SMcFinding& f : findings) ctx.out << CliFindingLine(f) << "\n";
    }
    return errors > 0 ? 1 : 0;
}

CliRegistrar reg{{"lint", "PROJECT.mcp [--json]", "Check what the release lacks, ships for nothing or breaks",
                  "Checks the release the project makes of its checked inputs and prints\n"
                  "each finding, errors first:\n"
                  "  error    an input whose file is missing or unreadable; a package that is\n"
                  "           empty or unreadable; an imported package (also through another\n"
                  "           package of the release) that is neither an input, nor on the\n"
                  "           active deny list, nor in a selected search path; two inputs\n"
                  "           that become the same archive entry, or the generated readme\n"
                  "           that would replace an input (entry names of the ZIP path mode,\n"
                  "           ignoring case)\n"
                  "  warning  an imported package found in a search path, or unchecked, that\n"
                  "           does not ship; a texture, sound, music, mesh or animation\n"
                  "           package that nothing imports and no shipped settings or\n"
                  "           localisation file names; an input that is one of the games'\n"
                  "           own packages (deny list); packages of both engine generations\n"
                  "Exits 1 when there is an error. zip, gzip and umod run the same check on\n"
                  "the release they write (umod: with its manifests and every input).\n"
                  "\n"
                  "Options:\n"
                  "  --json  print {\"schemaVersion\": 1, \"project\", \"errors\", \"warnings\",\n"
                  "          \"notes\", \"findings\": [{\"severity\", \"kind\", \"files\",\n"
                  "          \"package\", \"location\", \"text\"}...]}\n",
                  RunLint}};

}  // namespace
