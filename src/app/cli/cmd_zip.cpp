// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli zip: writes the project's release as a ZIP archive.
#include <string>

#include "CliRelease.h"

namespace {

const std::string kZipHelp = std::string(
                                 "OUT \"-\" writes the archive to standard output (through a temporary\n"
                                 "file: a ZIP is completed after each entry, and so the archive is the\n"
                                 "same as one written to a file).\n"
                                 "\n") +
                             kCliReleaseOptions;

int RunZip(CliContext& ctx) {
    return CliRunRelease(ctx, {"zip", EMcReleaseKind::Zip, ".zip"});
}

CliRegistrar reg{{"zip", "PROJECT.mcp OUT.zip [--force] [--strict] [--allow-errors] [--progress]",
                  "Write the release as a ZIP archive with readme and comment", kZipHelp.c_str(), RunZip}};

}  // namespace
