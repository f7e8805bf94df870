// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// What the release commands (zip, gzip, umod, redirect) share: the
// answers of their options to the release's questions, running a release
// with the terminal progress view, and the zip, gzip and umod commands
// themselves, which differ only in their kind. The release itself (its
// refusals, check, job and outcome) is packaging's CReleaseRecipe.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Cli.h"
#include "CliCheck.h"
#include "foundation/Error.h"
#include "packaging/ReleaseRecipe.h"

class CZipNotification;
class IArchiveProgressView;

// The release's questions answered by the options: --force replaces what
// is there, the policy of --allow-errors and --strict decides on findings.
// A no is thrown as the refusal the command prints, naming output.
class CCliReleaseQueries final : public IReleaseQueries {
public:
    CCliReleaseQueries(bool force, ECliCheckPolicy policy, std::string output)
        : force_(force), policy_(policy), output_(std::move(output)) {}
    bool ReplaceExisting(const std::string& path, const std::string& note) override;
    bool WriteDespiteFindings(const std::vector<SMcFinding>& findings, bool hasErrors) override;

private:
    bool force_;
    ECliCheckPolicy policy_;
    std::string output_;
};

struct SCliRelease {
    const char* command;
    EMcReleaseKind kind;
    // The extension written for OUT "-", the archive on standard output;
    // nullptr where the command does not write to standard output.
    const char* streamExtension = nullptr;
};

// Runs "modcrate-cli <cmd> PROJECT.mcp OUT [--force] [--strict]
// [--progress]". On success prints a summary and returns 0; a refused
// output or a failed job throws its reason as a CError that names the file.
// OUT "-" (where the command has a streamExtension) writes the archive to a
// private temporary file, then copies it to standard output; the summary
// goes to standard error.
int CliRunRelease(CliContext& ctx, const SCliRelease& release);

// Runs run (a recipe's Run) with the terminal progress view, drawn even
// when standard error is no terminal with progress; a signal cancels the
// job through n.
void CliRunWithProgress(CZipNotification& n, bool progress,
                        const std::function<void(IArchiveProgressView*)>& run);

// The options the release commands share, for their help.
inline constexpr const char* kCliReleaseOptions =
    "The output is written to a temporary file beside it and takes its name\n"
    "only when complete: a failure or an interrupt (SIGINT, SIGTERM, SIGHUP)\n"
    "leaves no partial output and an older file as it was. The release check\n"
    "(see lint) runs first and prints its findings; when it finds an error (a\n"
    "missing input or package, a missing object, a changed copy of a game\n"
    "file, ...) nothing is written and the exit status is 1.\n"
    "\n"
    "Options:\n"
    "  --force         replace an existing file (never a folder, a device, the\n"
    "                  project file or one of its inputs)\n"
    "  --allow-errors  write the release although the check finds errors\n"
    "                  (missing inputs are left out)\n"
    "  --strict        refuse the release on a warning of the check too\n"
    "  --game DIR      the game folder the check compares with (see lint)\n"
    "  --progress      draw the progress line even when standard error is not a\n"
    "                  terminal\n";
