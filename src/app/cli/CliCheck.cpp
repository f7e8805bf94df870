// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "CliCheck.h"

#include <ostream>

#include "CliText.h"
#include "foundation/Error.h"

std::string CliFindingLine(const SMcFinding& finding) {
    return std::string(SeverityName(finding.severity)) + ": " + CliPrintable(finding.text);
}

std::vector<SMcFinding> CliCheckRelease(const CliContext& ctx, const char* command, const CMcDoc& doc,
                                        const SMcCheckOptions& options, const std::string& output,
                                        bool strict) {
    std::vector<SMcFinding> findings = CheckRelease(doc, options);
    for (const SMcFinding& finding : findings)
        ctx.err << "modcrate-cli " << command << ": " << CliFindingLine(finding) << "\n";
    const std::size_t errors = CountFindings(findings, EMcSeverity::Error);
    if (strict && errors > 0)
        throw CError(output, "Not written: the release check found " + std::to_string(errors) +
                                 (errors == 1 ? " error" : " errors") + " (--strict)");
    return findings;
}
