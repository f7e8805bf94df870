// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "packaging/ServerRedirectReport.h"

#include <cstdint>

// Turns the outcome of a server redirect run into text for a caller to print or show; the result
// and the package set are only read. The step lines and the summary walk the same list of steps,
// and dryRun has to be the same for both so that they agree on whether work was done or only
// planned. The warnings come from the package set instead. Paths and folders go through the style
// before they enter a line, and sizes are worded by BytesText, where 0 gives "0 bytes".
std::string BytesText(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

namespace {

std::size_t Count(const SMcServerResult& result, EMcServerAction action) {
    std::size_t count = 0;
    // The comparison adds 0 or 1.
    for (const SMcServerStep& step : result.steps) count += step.action == action;
    return count;
}

}  // namespace

std::vector<std::string> ServerStepLines(const SMcServerResult& result, bool dryRun,
                                         const SMcServerReportStyle& style) {
    std::vector<std::string> lines;
    for (const SMcServerStep& step : result.steps) {
        // The reason brings its own comma, so an empty one leaves no stray ", " in a Write or Keep
        // line.
        const std::string why = step.why.empty() ? "" : ", " + step.why;
        const std::string head = std::string(ServerActionName(step.action)) + " " + style.path(step.output) + ": ";
        switch (step.action) {
            case EMcServerAction::Write:
                // An output size of 0 gets the dry-run wording too: 1200 bytes in and 400 out read
                // "1200 bytes packed into 400 bytes", without an output size "package of 1200
                // bytes".
                lines.push_back(head +
                                (dryRun || step.outputBytes == 0
                                     ? "package of " + BytesText(step.inputBytes)
                                     : BytesText(step.inputBytes) + " packed into " + BytesText(step.outputBytes)) +
                                " (" + style.path(step.input) + why + ")");
                break;
            case EMcServerAction::Keep:
                // A real run gives a kept file no line here; it still counts in the summary.
                if (dryRun) lines.push_back(head + BytesText(step.outputBytes) + why);
                break;
            case EMcServerAction::Remove:
            case EMcServerAction::Stale:
                lines.push_back(head + BytesText(step.outputBytes) + " (" + step.why +
                                (step.action == EMcServerAction::Stale ? "; " + style.staleHint : "") + ")");
                break;
        }
    }
    return lines;
}

std::string ServerSummaryLine(const std::string& folder, const SMcServerResult& result, bool dryRun,
                              const SMcServerReportStyle& style) {
    std::uint64_t in = 0;
    for (const SMcServerStep& step : result.steps)
        if (step.action == EMcServerAction::Write) in += step.inputBytes;
    const std::size_t writes = Count(result, EMcServerAction::Write);
    const std::size_t removes = Count(result, EMcServerAction::Remove);
    const std::size_t stale = Count(result, EMcServerAction::Stale);
    std::string line = style.path(folder) + ": ";
    // Stale files do not prevent "in step": the line can read "in step, 0 written, 3 kept, 0
    // removed, 1 stale".
    if (writes == 0 && removes == 0) line += "in step, ";
    line += std::to_string(writes) + (dryRun ? " to write (" + BytesText(in) + " of packages)" : " written") + ", " +
            std::to_string(Count(result, EMcServerAction::Keep)) + " kept, " + std::to_string(removes) +
            (dryRun ? " to remove" : " removed");
    if (stale > 0) line += ", " + std::to_string(stale) + " stale";
    return line;
}

std::vector<std::string> ServerSetWarnings(const SMcServerSet& set, const SMcServerReportStyle& style) {
    std::vector<std::string> lines;
    for (const SMcServerMissing& m : set.missing)
        lines.push_back(style.path(m.package) + ": no package of that name in the server's paths (named by " +
                        style.path(m.referrer) + ")");
    for (const std::string& reason : set.unreadable) lines.push_back(style.error(reason));
    // Checked apart from the lists above, so this line can follow missing or unreadable ones.
    if (set.packages.empty())
        lines.push_back(style.path(set.install.root) + ": no map or ServerPackages entry that is not the game's own");
    return lines;
}
