// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli umod: writes the project as a UMOD installer package, as is
// (.umod, .ut2mod), in a ZIP archive (.umod.zip, .ut2mod.zip) or
// gzip-compressed (.umod.gz, .ut2mod.gz).
#include <string>

#include "CliRelease.h"

namespace {

const std::string kUmodHelp = std::string(
                                  "Packs every input, checked or not, with the manifests an installer\n"
                                  "reads. The name chooses the container: .umod or .ut2mod as is, .zip\n"
                                  "in a ZIP archive, .gz gzip-compressed. OUT \"-\" writes a plain UMOD\n"
                                  "package to standard output (through a temporary file).\n"
                                  "\n") +
                              kCliReleaseOptions;

int RunUmod(CliContext& ctx) {
    return CliRunRelease(ctx, {"umod", EMcReleaseKind::Umod, ".umod"});
}

CliRegistrar reg{{"umod", "PROJECT.mcp OUT.umod|.ut2mod[.zip|.gz] [--strict] [--allow-errors]",
                  "Write the project as a UMOD installer package", kUmodHelp.c_str(), RunUmod}};

}  // namespace
