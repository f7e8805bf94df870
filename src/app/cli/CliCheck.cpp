// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "CliCheck.h"

#include <ostream>

#include "CliText.h"
#include "foundation/Error.h"

std::string CliFindingLine(const SMcFinding& finding) {
    return std::string(SeverityName(finding.severity)) + ": " + CliPrintable(finding.text);
}

ECliCheckPolicy CliCheckPolicy(const CliArgs& args) {
    if (args.Has("--strict") && args.Has("--allow-errors"))
        throw CliUsageError("--strict and --allow-errors exclude each other");
    if (args.Has("--strict")) return ECliCheckPolicy::Strict;
    return args.Has("--allow-errors") ? ECliCheckPolicy::AllowErrors : ECliCheckPolicy::RefuseErrors;
}

std::vector<SMcFinding> CliCheckRelease(const CliContext& ctx, const char* command, const CMcDoc& doc,
                                        const SMcCheckOptions& options, const std::string& output,
                                        ECliCheckPolicy policy) {
    SMcReleaseCheck check = CheckReleaseOf(doc, options);
    // The game says which of the games' own files counted; without findings
    // it is left unsaid.
    if (!check.findings.empty())
        ctx.err << "modcrate-cli " << command << ": " << CliPrintable(GameLine(check)) << "\n";
    for (const SMcFinding& finding : check.findings)
        ctx.err << "modcrate-cli " << command << ": " << CliFindingLine(finding) << "\n";
    const auto count = [](std::size_t n, const char* what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    const std::size_t errors = CountFindings(check.findings, EMcSeverity::Error);
    const std::size_t warnings = CountFindings(check.findings, EMcSeverity::Warning);
    if (errors > 0 && policy != ECliCheckPolicy::AllowErrors)
        throw CError::File(
            output,
            "Not written: the release check found " + count(errors, "error") +
                (policy == ECliCheckPolicy::Strict ? " (--strict)" : " (--allow-errors writes anyway)"));
    if (warnings > 0 && policy == ECliCheckPolicy::Strict)
        throw CError::File(
            output, "Not written: the release check found " + count(warnings, "warning") + " (--strict)");
    return std::move(check.findings);
}
