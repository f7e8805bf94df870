// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli gzip: writes the project's release as a TAR archive,
// gzip-compressed, or plain when the output is named *.tar.
#include <string>

#include "CliRelease.h"

namespace {

const std::string kGZipHelp = std::string(
                                  "OUT \"-\" writes a gzip-compressed TAR archive to standard output.\n"
                                  "\n") +
                              kCliReleaseOptions;

int RunGZip(CliContext& ctx) {
    return CliRunRelease(ctx, {"gzip", EMcReleaseKind::GZip, ".tar.gz"});
}

CliRegistrar reg{{"gzip", "PROJECT.mcp OUT.tar.gz|.tgz|.tar [--force] [--strict] [--allow-errors]",
                  "Write the release as a TAR archive, gzip-compressed or plain", kGZipHelp.c_str(),
                  RunGZip}};

}  // namespace
