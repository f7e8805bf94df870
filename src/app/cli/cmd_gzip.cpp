// modcrate-cli gzip: writes the project's release as a TAR archive,
// gzip-compressed, or plain when the output is named *.tar.
#include <string>

#include "CliRelease.h"
#include "foundation/Text.h"
#include "packaging/ZipRelease.h"
#include "project/McDoc.h"

namespace {

void ChooseCompression(CMcDoc& doc, const std::string& output) {
    if (StrEndsNoCase(output, ".tar"))
        doc.SetGZipCompressMode(1);
    else if (StrEndsNoCase(output, ".tar.gz") || StrEndsNoCase(output, ".tgz"))
        doc.SetGZipCompressMode(0);
}

int RunGZip(CliContext& ctx) {
    return CliRunRelease(ctx, {ChooseCompression, WriteGZip});
}

CliRegistrar reg{{"gzip", "PROJECT.mcp OUT.tar.gz|OUT.tar [--force] [--progress]",
                  "Write the release as a TAR archive, gzip-compressed or plain", RunGZip}};

}  // namespace
