// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli gzip: writes the project's release as a TAR archive,
// gzip-compressed, or plain when the output is named *.tar.
#include <string>

#include "CliRelease.h"
#include "foundation/Text.h"
#include "packaging/ReleaseCheckOptions.h"
#include "packaging/ZipRelease.h"
#include "project/McDoc.h"

namespace {

void ChooseCompression(CMcDoc& doc, const std::string& output) {
    doc.SetGZipCompressMode(StrEndsNoCase(output, ".tar") ? 1 : 0);
}

const std::string kGZipHelp = std::string(
                                  "OUT \"-\" writes a gzip-compressed TAR archive to standard output.\n"
                                  "\n") +
                              kCliReleaseOptions;

int RunGZip(CliContext& ctx) {
    return CliRunRelease(ctx,
                         {"gzip",
                          {".tar.gz", ".tgz", ".tar"},
                          false,
                          ChooseCompression,
                          WriteGZip,
                          [](const CMcDoc& doc, SMcCheckOptions base) {
                              return ReleaseCheckOptions(doc, EMcReleaseKind::GZip, std::move(base));
                          },
                          ".tar.gz"});
}

CliRegistrar reg{{"gzip", "PROJECT.mcp OUT.tar.gz|.tgz|.tar [--force] [--strict] [--allow-errors]",
                  "Write the release as a TAR archive, gzip-compressed or plain", kGZipHelp.c_str(),
                  RunGZip}};

}  // namespace
