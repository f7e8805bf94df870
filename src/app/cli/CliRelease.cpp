// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "CliRelease.h"

#include <unistd.h>

#include <optional>
#include <ostream>
#include <utility>

#include "CliGame.h"
#include "CliInterrupts.h"
#include "CliPaths.h"
#include "CliProject.h"
#include "CliStreams.h"
#include "CliText.h"
#include "TerminalProgress.h"
#include "foundation/TempFiles.h"
#include "project/McDoc.h"

bool CCliReleaseQueries::ReplaceExisting(const std::string& path, const std::string& note) {
    if (!force_) throw CliFileExists(path, note);
    return true;
}

bool CCliReleaseQueries::WriteDespiteFindings(const std::vector<SMcFinding>& findings, bool hasErrors) {
    const auto count = [](std::size_t n, const char* what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    if (hasErrors && policy_ != ECliCheckPolicy::AllowErrors)
        throw CError::File(output_, "Not written: the release check found " +
                                  count(CountFindings(findings, EMcSeverity::Error), "error") +
                                  (policy_ == ECliCheckPolicy::Strict ? " (--strict)"
                                                                      : " (--allow-errors writes anyway)"));
    const std::size_t warnings = CountFindings(findings, EMcSeverity::Warning);
    if (warnings > 0 && policy_ == ECliCheckPolicy::Strict)
        throw CError::File(output_, "Not written: the release check found " + count(warnings, "warning") + " (--strict)");
    return true;
}

void CliRunWithProgress(CZipNotification& n, bool progress,
                        const std::function<void(IArchiveProgressView*)>& run) {
    CliCheckInterrupt();
    CTerminalProgress view = CTerminalProgress::ForStandardError(progress);
    const CliCancelOnInterrupt cancel(n);
    run(&view);
}

int CliRunRelease(CliContext& ctx, const SCliRelease& release) {
    const CliArgs args(ctx.args, {"--force", "--progress", "--strict", "--allow-errors"}, {"--game"},
                       release.streamExtension ? std::set<std::size_t>{1} : std::set<std::size_t>{});
    const ECliCheckPolicy policy = CliCheckPolicy(args);
    args.Expect(2, 2);
    const std::string project = args.Positional()[0];
    const bool toStandardOutput = args.Positional()[1] == "-" && release.streamExtension;
    std::optional<CTempFolder> streamFolder;
    if (toStandardOutput) {
        if (::isatty(STDOUT_FILENO) == 1)
            throw CError("standard output", "Is a terminal: redirect it to a file or a pipe");
        streamFolder.emplace(TempFolderBase(), "modcrate-cli.");
    }
    const std::string output =
        toStandardOutput
            ? (streamFolder->Path() / (std::string("release") + release.streamExtension)).string()
            : CliAbsolutePath(args.Positional()[1]);
    const std::string shown = toStandardOutput ? std::string("standard output") : output;

    const CliHoldInterrupts hold;
    CMcDoc doc;
    CliLoadProject(doc, ctx, project);
    const SMcGameKnowledge game = CliGame(ctx, args, &doc);
    CReleaseRecipe recipe(doc, release.kind, game.CheckOptions());
    recipe.SetProjectFile(CliAbsolutePath(project));
    CCliReleaseQueries queries(args.Has("--force"), policy, shown);
    recipe.SetOutput(output, queries, toStandardOutput);
    CliPrintFindings(ctx, release.command, recipe.Check());
    recipe.AcceptFindings(queries);

    SMcRecipeResult result;
    CliRunWithProgress(doc.GetZipNotification(), args.Has("--progress"),
                       [&](IArchiveProgressView* view) { result = recipe.Run(view); });
    if (result.error) {
        if (IsCancelled(result.error)) throw CError(kReleaseCancelled);
        if (toStandardOutput) throw result.error->Renamed(output, "standard output");
        CliAboutFile(output, [&] { throw *result.error; });
    }
    if (toStandardOutput) {
        CliCopyToStream(output, ctx.out);
        CliFinishOutput(ctx.out);
        if (!CliQuiet()) ctx.err << CliPrintable(ReleaseSummary(shown, result.archive)) << "\n";
        return 0;
    }
    CliSummary(ctx) << CliPrintable(ReleaseSummary(output, result.archive)) << "\n";
    return 0;
}
