// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The release check as modcrate-cli shows it: lint, and every command that
// writes a release runs it first.
#pragma once

#include <string>
#include <vector>

#include "Cli.h"
#include "project/ReleaseCheck.h"

class CMcDoc;

// "error: <text>", "warning: <text>", "note: <text>", control characters escaped.
std::string CliFindingLine(const SMcFinding& finding);

// What a finding of the check does to a release: an error refuses it
// (--allow-errors writes anyway), --strict refuses it on a warning too.
enum class ECliCheckPolicy { RefuseErrors, AllowErrors, Strict };
// The policy of --allow-errors and --strict (both given: a usage error).
ECliCheckPolicy CliCheckPolicy(const CliArgs& args);

// Prints the game line (when there are findings) and each finding of the
// release check on standard error as "modcrate-cli COMMAND: error: TEXT"
// (warning, note). What they do to the release is the policy's, through
// the release's queries (CCliReleaseQueries).
void CliPrintFindings(const CliContext& ctx, const char* command, const SMcReleaseCheck& check);
