// What the release commands (zip, gzip, umod) share: loading the project,
// guarding an existing output, running the writer as a job with the
// terminal progress view, and reporting its outcome.
#pragma once

#include <functional>
#include <string>

#include "Cli.h"
#include "packaging/ReleaseJob.h"

class CMcDoc;

struct SCliRelease {
    // Adjusts the document for this run from the output's name (a plain TAR
    // for OUT.tar, the UMOD container by suffix, ...); never saved.
    std::function<void(CMcDoc&, const std::string& output)> prepare;
    std::function<SMcReleaseResult(CMcDoc&)> write;
};

// Runs "modcrate-cli <cmd> PROJECT.mcp OUT [--force] [--progress]". On
// success prints a summary and returns 0; a failed job throws its reason
// as a CError (printed by main, exit 1).
int CliRunRelease(CliContext& ctx, const SCliRelease& release);

// The summary line of a finished release.
std::string CliReleaseSummary(const std::string& output, const SMcReleaseResult& result);
