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

// Runs the release check and prints each finding on standard error as
// "modcrate-cli COMMAND: error: TEXT" (warning, note). With strict, an
// error refuses the release: throws CError(output, "Not written: the release
// check found N error(s) (--strict)"). Returns the findings.
std::vector<SMcFinding> CliCheckRelease(const CliContext& ctx, const char* command, const CMcDoc& doc,
                                        const SMcCheckOptions& options, const std::string& output,
                                        bool strict);
