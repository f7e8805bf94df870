// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "CliCheck.h"

#include <ostream>

#include "CliText.h"

std::string CliFindingLine(const SMcFinding& finding) {
    return std::string(SeverityName(finding.severity)) + ": " + CliPrintable(finding.text);
}

ECliCheckPolicy CliCheckPolicy(const CliArgs& args) {
    if (args.Has("--strict") && args.Has("--allow-errors"))
        throw CliUsageError("--strict and --allow-errors exclude each other");
    if (args.Has("--strict")) return ECliCheckPolicy::Strict;
    return args.Has("--allow-errors") ? ECliCheckPolicy::AllowErrors : ECliCheckPolicy::RefuseErrors;
}

void CliPrintFindings(const CliContext& ctx, const char* command, const SMcReleaseCheck& check) {
    // The game says which of the games' own files counted; without findings
    // it is left unsaid.
    if (!check.findings.empty())
        ctx.err << "modcrate-cli " << command << ": " << CliPrintable(GameLine(check)) << "\n";
    for (const SMcFinding& finding : check.findings)
        ctx.err << "modcrate-cli " << command << ": " << CliFindingLine(finding) << "\n";
}
