// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli umod: writes the project as a UMOD installer package, as is
// (.umod, .ut2mod), in a ZIP archive (.umod.zip, .ut2mod.zip) or
// gzip-compressed (.umod.gz, .ut2mod.gz).
#include <string>
#include <utility>
#include <vector>

#include "CliRelease.h"
#include "foundation/Text.h"
#include "packaging/ReleaseCheckOptions.h"
#include "packaging/UmodRelease.h"
#include "project/McDoc.h"

namespace {

constexpr std::pair<const char*, int> kContainers[] = {{".umod.zip", 0},  {".ut2mod.zip", 0}, {".umod.gz", 1},
                                                       {".ut2mod.gz", 1}, {".umod", 2},       {".ut2mod", 2}};

void Prepare(CMcDoc& doc, const std::string& output) {
    for (const auto& [suffix, container] : kContainers) {
        if (StrEndsNoCase(output, suffix)) {
            doc.SetUmodArchive(container);
            break;
        }
    }
    // As the Archive tab does whenever it shows a project with inputs.
    if (!doc.GetInputs().empty()) SetUmodDefaults(doc);
}

const std::string kUmodHelp = std::string(
                                  "Packs every input, checked or not, with the manifests an installer\n"
                                  "reads. The name chooses the container: .umod or .ut2mod as is, .zip\n"
                                  "in a ZIP archive, .gz gzip-compressed. OUT \"-\" writes a plain UMOD\n"
                                  "package to standard output (through a temporary file).\n"
                                  "\n") +
                              kCliReleaseOptions;

int RunUmod(CliContext& ctx) {
    std::vector<const char*> extensions;
    for (const auto& [suffix, container] : kContainers) extensions.push_back(suffix);
    return CliRunRelease(ctx, {"umod", extensions, true, Prepare, WriteUmod,
                               [](const CMcDoc& doc, SMcCheckOptions base) {
                              return ReleaseCheckOptions(doc, EMcReleaseKind::Umod, std::move(base));
                          },
                               ".umod"});
}

CliRegistrar reg{{"umod", "PROJECT.mcp OUT.umod|.ut2mod[.zip|.gz] [--strict] [--allow-errors]",
                  "Write the project as a UMOD installer package", kUmodHelp.c_str(), RunUmod}};

}  // namespace
