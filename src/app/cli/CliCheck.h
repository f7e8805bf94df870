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

// Runs the release check and prints the game line (when there are
// findings) and each finding on standard error as "modcrate-cli COMMAND: error: TEXT" (warning, note). A
// finding the policy refuses throws CError(output, "Not written: the release
// check found N error(s) (--allow-errors writes anyway)") or "... N
// warning(s) (--strict)". Returns the findings.
std::vector<SMcFinding> CliCheckRelease(const CliContext& ctx, const char* command, const CMcDoc& doc,
                                        const SMcCheckOptions& options, const std::string& output,
                                        ECliCheckPolicy policy);
