// Loading and saving the project file that a command works on.
#pragma once

#include <string>

#include "Cli.h"

class CMcDoc;

// The start-up defaults of this executable (registry game folders and the
// default project), then the project file merged in. When the file does
// not exist and mustExist is false, the document keeps the defaults: the
// command starts a new project. Returns whether the file was read.
bool CliLoadProject(CMcDoc& doc, const CliContext& ctx, const std::string& path, bool mustExist = true);

// Writes the project and makes the path the document's project file.
void CliSaveProject(CMcDoc& doc, const std::string& path);
