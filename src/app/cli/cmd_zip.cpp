// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli zip: writes the project's release as a ZIP archive.
#include "CliRelease.h"
#include "packaging/ZipRelease.h"
#include "project/McDoc.h"

namespace {

int RunZip(CliContext& ctx) {
    return CliRunRelease(ctx, {"zip", {".zip"}, false, nullptr, WriteZip, [](const CMcDoc& doc, const CMcInput& in) {
                                   return MakeEntryName(doc.GetZipPathMode(), in);
                               }});
}

CliRegistrar reg{{"zip", "PROJECT.mcp OUT.zip [--force] [--strict] [--progress]",
                  "Write the release as a ZIP archive with readme and comment", kCliReleaseOptions, RunZip}};

}  // namespace
