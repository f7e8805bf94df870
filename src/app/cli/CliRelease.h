// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// What the release commands (zip, gzip, umod) share: loading the project,
// guarding the output, running the writer as a job with the terminal
// progress view, and reporting its outcome.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Cli.h"
#include "packaging/ReleaseJob.h"
#include "project/ReleaseCheck.h"

class CMcDoc;
class CMcInput;

struct SCliRelease {
    const char* command;
    // The extensions of the files the command writes (compared ignoring case).
    std::vector<const char*> extensions;
    // Whether the release takes every input (UMOD) or the checked ones.
    bool allInputs;
    // Adjusts the document for this run from the output's name (a plain TAR
    // for OUT.tar, the UMOD container by suffix, ...); never saved.
    std::function<void(CMcDoc&, const std::string& output)> prepare;
    std::function<SMcReleaseResult(CMcDoc&)> write;
    // The release check's options: base (what is known of the user's games)
    // with this release's view of itself (entry names, the entries the
    // writer adds); nullptr: base as it is.
    std::function<SMcCheckOptions(const CMcDoc&, SMcCheckOptions base)> check = nullptr;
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

// Runs job (a release writer) behind the terminal progress view, drawn even
// when standard error is no terminal with progress; a signal cancels it
// through the document's notification. Throws when it cannot be started.
void CliRunReleaseJob(CMcDoc& doc, bool progress, const std::function<void(CMcDoc&)>& job);

// The summary line of a finished release.
std::string CliReleaseSummary(const std::string& output, const SMcReleaseResult& result);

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
