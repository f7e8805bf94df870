// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Loading and saving the project file that a command works on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Cli.h"

class CMcDoc;

// The start-up defaults of this executable (registry game folders and the
// default project), then the project file merged in. Errors name the file.
void CliLoadProject(CMcDoc& doc, const CliContext& ctx, const std::string& path);

// Writes the project and makes the path the document's project file.
void CliSaveProject(CMcDoc& doc, const std::string& path);

// An editing command: loads the project, lets edit change it and saves it.
// A project file that does not exist is "No such project" unless allowNew,
// which starts from the defaults. Signals are held meanwhile: after an
// interrupt the file stays as it was (CliInterrupted is thrown before the
// save). Returns edit's status: 0, or 1 when it refused some argument.
int CliEditProject(const CliContext& ctx, const std::string& path, bool allowNew,
                   const std::function<int(CMcDoc&)>& edit);

// Calls act with the input each of files names (as the project holds it, or
// relative to the current folder). A file that is not in the project is
// reported as "modcrate-cli COMMAND: FILE: not in the project" and skipped.
// Returns 1 when one was skipped, else 0.
int CliForEachInput(const CliContext& ctx, const char* command, const std::vector<std::string>& files,
                    CMcDoc& doc, const std::function<void(const std::string& path)>& act);
