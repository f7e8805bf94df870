// modcrate-cli umod: writes the project as a UMOD installer package, as is
// (.umod, .ut2mod), in a ZIP archive (.umod.zip, .ut2mod.zip) or
// gzip-compressed (.umod.gz, .ut2mod.gz).
#include <string>
#include <utility>

#include "CliRelease.h"
#include "foundation/Text.h"
#include "packaging/UmodRelease.h"
#include "project/McDoc.h"

namespace {

void Prepare(CMcDoc& doc, const std::string& output) {
    static constexpr std::pair<const char*, int> kContainers[] = {{".umod.zip", 0}, {".ut2mod.zip", 0},
                                                                  {".umod.gz", 1},  {".ut2mod.gz", 1},
                                                                  {".umod", 2},     {".ut2mod", 2}};
    for (const auto& [suffix, container] : kContainers) {
        if (StrEndsNoCase(output, suffix)) {
            doc.SetUmodArchive(container);
            break;
        }
    }
    // As the Archive tab does whenever it shows a project with inputs.
    if (!doc.GetInputs().empty()) SetUmodDefaults(doc);
}

int RunUmod(CliContext& ctx) {
    return CliRunRelease(ctx, {Prepare, WriteUmod});
}

CliRegistrar reg{{"umod", "PROJECT.mcp OUT.umod|.ut2mod[.zip|.gz] [--force] [--progress]",
                  "Write the project as a UMOD installer package", RunUmod}};

}  // namespace
