// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli redirect: writes the compressed copies of the project's
// packages that a game server's download redirect serves (.uz, .uz2).
#include <cstdio>
#include <ostream>

#include "CliGame.h"
#include "CliInterrupts.h"
#include "CliPaths.h"
#include "CliProject.h"
#include "CliRelease.h"
#include "CliText.h"
#include "archive/ZipNotification.h"
#include "foundation/Error.h"
#include "foundation/Text.h"
#include "packaging/RedirectRelease.h"
#include "packaging/ServerRedirect.h"
#include "packaging/ServerRedirectReport.h"
#include "project/GameInstall.h"
#include "project/GameStock.h"
#include "project/McDoc.h"

namespace {

// Compresses packages into a redirect folder, either for a project or for a game or server folder.
// RunRedirect reads the command line, gets the options from ParseOptions and fills in their output
// folder, which ParseOptions leaves unset. If CliServerFolder recognises the first argument,
// RunServerRedirect takes over with a CServerRedirectRecipe; otherwise the argument is loaded as a
// project, checked, and run through a CReleaseRecipe. Both ways answer the recipe's questions
// through CCliReleaseQueries, run it under CliRunWithProgress, and look at the error in the result
// before they print the files.
SMcRedirectOptions ParseOptions(const CliArgs& args) {
    SMcRedirectOptions options;
    // Without the option the word is "auto", which matches no assignment below and so keeps the
    // format that SMcRedirectOptions starts with. Any other unknown word is a usage error.
    const std::string format = args.Value("--format").value_or("auto");
    if (format == "uz")
        options.format = EUzFormat::Uz;
    else if (format == "uz2")
        options.format = EUzFormat::Uz2;
    else if (format != "auto")
        throw CliUsageError("--format takes auto, uz or uz2");
    // Compared as text, so "05678" is refused. 1234 keeps the default signature, and only 5678
    // changes it.
    const std::string signature = args.Value("--signature").value_or("1234");
    if (signature == "5678")
        options.signature = kUzSignatureMakers;
    else if (signature != "1234")
        throw CliUsageError("--signature takes 1234 or 5678");
    // --force turns on two separate permissions: replacing existing files, and writing a format
    // that does not fit the package's game.
    options.replace = args.Has("--force");
    options.anyFormat = args.Has("--force");
    options.failOnSkipped = args.Has("--strict");
    return options;
}

// The redirect folder of a game server, kept in step with it.
int RunServerRedirect(CliContext& ctx, const CliArgs& args, const SGameInstall& install,
                      SMcRedirectOptions redirect) {
    // The redirect options become a part of the server options. They are moved from a by-value
    // parameter, so the caller's copy is untouched, but from here on the folder must be read from
    // options.redirect and not from redirect.
    SMcServerOptions options;
    options.redirect = std::move(redirect);
    options.prune = args.Has("--prune");
    options.dryRun = args.Has("--dry-run");
    // Declared before the recipe that is built from it, so it is destroyed after the recipe.
    const CStockData stock = CStockData::ForExecutable(ctx.exePath.string());
    CServerRedirectRecipe recipe(install, stock, options);
    SMcServerReportStyle style;
    // The report functions build the lines; these two hooks make the paths and reasons in them
    // follow the command line's own rules for printing.
    style.path = CliPrintable;
    style.error = [](const std::string& reason) { return CliErrorText(reason); };
    // Warnings about the set of packages come before the run and go to the error stream, apart
    // from the step lines on the output.
    for (const std::string& warning : ServerSetWarnings(recipe.Set(), style))
        ctx.err << "modcrate-cli redirect: warning: " << warning << "\n";

    const CliHoldInterrupts hold;
    CZipNotification n;
    // The policy is fixed here: the one RunRedirect works out from the command line is used for
    // projects and is not handed to this function.
    CCliReleaseQueries queries(args.Has("--force"), ECliCheckPolicy::RefuseErrors, options.redirect.folder);
    SMcServerResult result;
    // The lambda stores the result in the variable outside, since that is how it gets past
    // CliRunWithProgress.
    CliRunWithProgress(n, args.Has("--progress"),
                       [&](IArchiveProgressView* view) { result = recipe.Run(n, queries, view); });
    // A failed run comes back as an error in the result. Cancellation is tested first, so that it
    // is reported with the one fixed message and not with whatever text the recipe gave it.
    if (result.error) {
        if (IsCancelled(result.error)) throw CError(kReleaseCancelled);
        throw *result.error;
    }
    // Reached only without an error. Both report calls get the dry-run flag, because the same
    // result then tells of planned steps and not of finished ones.
    for (const std::string& line : ServerStepLines(result, options.dryRun, style)) ctx.out << line << "\n";
    ctx.out << ServerSummaryLine(options.redirect.folder, result, options.dryRun, style) << "\n";
    return 0;
}

// The cheap checks of the command line come first, then the choice between folder and project, and
// only then is the project loaded. The recipe's calls keep an order: options and project file,
// check, acceptance of the findings, output folder, run.
int RunRedirect(CliContext& ctx) {
    const CliArgs args(ctx.args,
                       {"--force", "--progress", "--strict", "--allow-errors", "--prune", "--dry-run"},
                       {"--format", "--signature", "--game"});
    const ECliCheckPolicy policy = CliCheckPolicy(args);
    args.Expect(2, 2);
    SMcRedirectOptions options = ParseOptions(args);
    const std::string project = args.Positional()[0];
    // Set before the two ways part, so both get the same absolute output folder.
    options.folder = CliAbsolutePath(args.Positional()[1]);
    // A recognised folder leaves here with a copy of the options; everything below may take the
    // argument to be a project file.
    if (const auto install = CliServerFolder(project)) return RunServerRedirect(ctx, args, *install, options);
    // Refused and not ignored: a user who asks for a dry run on a project would otherwise get real
    // files.
    if (args.Has("--prune") || args.Has("--dry-run"))
        throw CliUsageError("--prune and --dry-run take a game or server folder, not a project");

    const CliHoldInterrupts hold;
    CMcDoc doc;
    CliLoadProject(doc, ctx, project);
    // Needs the loaded project, so it must stay after CliLoadProject; its check options go into
    // the recipe.
    const SMcGameKnowledge game = CliGame(ctx, args, &doc);
    CReleaseRecipe recipe(doc, EMcReleaseKind::Redirect, game.CheckOptions());
    recipe.SetRedirectOptions(options);
    recipe.SetProjectFile(CliAbsolutePath(project));
    CCliReleaseQueries queries(args.Has("--force"), policy, options.folder);
    // Printed before they are accepted, so the user has already seen the findings if the policy
    // then turns them down.
    CliPrintFindings(ctx, "redirect", recipe.Check());
    recipe.AcceptFindings(queries);
    recipe.SetOutput(options.folder, queries);

    SMcRecipeResult result;
    CliRunWithProgress(doc.GetZipNotification(), args.Has("--progress"),
                       [&](IArchiveProgressView* view) { result = recipe.Run(view); });
    if (result.error) {
        if (IsCancelled(result.error)) throw CError(kReleaseCancelled);
        const std::string message = result.error->GetMessage();
        // Thrown from inside CliAboutFile, which is given the output folder as the file that the
        // error is about.
        CliAboutFile(options.folder, [&] {
            // The case is told apart by its message text, so this depends on the recipe using the
            // same constant. The option's name is added to show what made a skipped package a
            // failure.
            if (message.find(kRedirectNothingWritten) != std::string::npos)
                throw CError(message + " (--strict)");
            throw *result.error;
        });
    }
    std::ostream& summary = CliSummary(ctx);
    // A package that did not shrink gets a warning and no size line, and the command still ends
    // with status 0; with --strict such a run has already failed above.
    for (const SMcRedirectFile& file : result.redirect.files) {
        if (!file.written) {
            ctx.err << "modcrate-cli redirect: warning: " << CliPrintable(file.input) << ": "
                    << kRedirectNotSmaller << "; not written\n";
            continue;
        }
        summary << CliPrintable(file.output) << ": " << file.inputBytes << " bytes packed into "
                << file.outputBytes << " bytes (" << PercentText(file.outputBytes, file.inputBytes) << ")\n";
    }
    // The totals keep written and skipped files apart: one written file gives "1 file", none or
    // two give "0 files" or "2 files".
    const SMcRedirectTotals totals = RedirectTotals(result.redirect);
    summary << CliPrintable(options.folder) << ": " << totals.written << (totals.written == 1 ? " file" : " files")
            << ", " << totals.inputBytes << " bytes packed into " << totals.outputBytes << " bytes ("
            << PercentText(totals.outputBytes, totals.inputBytes) << ")";
    // Left out when nothing was skipped, which is why the line feed is written separately
    // afterwards.
    if (totals.skipped > 0) summary << ", " << totals.skipped << " not worth compressing";
    summary << "\n";
    return 0;
}

// The constructor of this object hands RunRedirect over under the command's name; the function is
// local to this file and nothing else here refers to it. The option names in the usage text must
// be kept in step with the lists given to CliArgs in RunRedirect.
CliRegistrar reg{{"redirect",
                  "PROJECT.mcp|SERVERDIR OUTDIR [--format auto|uz|uz2] [--signature 1234|5678] [--force] "
                  "[--prune] [--dry-run] [--allow-errors] [--strict] [--game DIR] [--progress]",
                  "Write the compressed packages a game server's download redirect serves",
                  "SERVERDIR, a game or server folder (recognised by the game's ini in its\n"
                  "System folder), keeps OUTDIR in step with what the server's clients may\n"
                  "download: every map in the server's paths that is not the game's own, the\n"
                  "packages they import (through the server's paths, in order), and the\n"
                  "ServerPackages of its ini with their imports; never the game's own files,\n"
                  "packages marked server-side only or named only in ServerActors. A state\n"
                  "file in OUTDIR (.modcrate-redirect) records what was written from what: a\n"
                  "later run writes only new and changed packages and leaves the others\n"
                  "untouched; a package whose size and time are unchanged is not read.\n"
                  "Prints each file written (and, with --dry-run, kept) and a summary; exit\n"
                  "status 0 when OUTDIR is in step.\n"
                  "\n"
                  "PROJECT.mcp compresses each checked input that is an Unreal package.\n"
                  "\n"
                  "Each package goes into OUTDIR (made when missing) as NAME.EXT.uz for\n"
                  "package versions below 100 (Unreal, Unreal Tournament) or NAME.EXT.uz2\n"
                  "from 100 on (UT2003, UT2004), byte for byte what the games' own\n"
                  "compressor writes, on every core (MODCRATE_THREADS sets the count).\n"
                  "Each file is decoded again and compared with its package before it is\n"
                  "kept. A package whose compressed form is not smaller is not written but\n"
                  "reported: clients stop a download at the package's size, so the server\n"
                  "must offer the package itself. For a project, the release check of the\n"
                  "zip, gzip and umod commands runs first: an error it finds refuses the\n"
                  "redirect files (exit status 1).\n"
                  "Nothing is written unless every package succeeds; an interrupt leaves no\n"
                  "new file.\n"
                  "\n"
                  "Options:\n"
                  "  --format F          auto (by package version, the default), uz or uz2;\n"
                  "                      a format the package's game cannot read is refused\n"
                  "                      unless --force\n"
                  "  --signature N       1234 (the games' ucc compress, the default) or 5678\n"
                  "                      (the makers' own files); both load in every client\n"
                  "  --force             replace existing files; write a --format that does\n"
                  "                      not fit the package's game\n"
                  "  --allow-errors      (PROJECT.mcp) write although the release check finds\n"
                  "                      errors\n"
                  "  --strict            (PROJECT.mcp) fail, writing nothing, when the release\n"
                  "                      check finds a warning or a package is not worth\n"
                  "                      compressing\n"
                  "  --game DIR          (PROJECT.mcp) the game folder the check compares with\n"
                  "                      (see lint)\n"
                  "  --prune             (SERVERDIR) remove the files this program wrote whose\n"
                  "                      package left the server; others in OUTDIR stay\n"
                  "  --dry-run           (SERVERDIR) print what would be written, kept and\n"
                  "                      removed, with sizes; change nothing\n"
                  "  --progress          draw the progress line even when standard error is\n"
                  "                      not a terminal\n",
                  RunRedirect}};

}  // namespace
