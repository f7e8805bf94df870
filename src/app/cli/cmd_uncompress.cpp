// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli uncompress: restores the package of a redirect file.
#include <filesystem>
#include <ostream>

#include "Cli.h"
#include "CliInterrupts.h"
#include "CliPaths.h"
#include "CliText.h"
#include "foundation/Error.h"
#include "packaging/RedirectRelease.h"

namespace {

int RunUncompress(CliContext& ctx) {
    const CliArgs args(ctx.args, {"--force"}, {"--out"});
    args.Expect(1);
    const std::string folder = CliAbsolutePath(args.Value("--out").value_or("."));
    const CliHoldInterrupts hold;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw CError(folder, ec.message());
    // A bad file is reported and the others are still restored.
    int status = 0;
    for (const std::string& file : args.Positional()) {
        CliCheckInterrupt();
        try {
            const SMcUncompressed result = UncompressRedirect(file, folder, args.Has("--force"));
            if (result.warning)
                ctx.err << "modcrate-cli uncompress: warning: " << CliPrintable(file) << ": "
                        << CliPrintable(*result.warning) << "\n";
            ctx.out << CliPrintable(result.output) << "\n";
        } catch (const CError& e) {
            ctx.err << "modcrate-cli uncompress: " << CliErrorText(e) << "\n";
            status = 1;
        }
    }
    return status;
}

CliRegistrar reg{{"uncompress", "FILE.uz|FILE.uz2... [--out DIR] [--force]",
                  "Restore the package of a redirect file",
                  "Writes the package into DIR (made when missing; the current folder when\n"
                  "not given) under the name a .uz file stores, or a .uz2 file's own name\n"
                  "without \".uz2\".\n"
                  "Prints the path written. A stored name with a folder in it or starting\n"
                  "with a dot is refused, and one that differs from the file's own name is\n"
                  "warned about. The result is refused when it is empty or, under the name\n"
                  "of a package (.u, .unr, .utx, ...), does not read as one: a .uz has no\n"
                  "checksum. Only regular files are read. A FILE that fails is reported and\n"
                  "the others are still restored (exit status 1).\n"
                  "\n"
                  "Options:\n"
                  "  --out DIR  the folder to write into\n"
                  "  --force    replace an existing file\n",
                  RunUncompress}};

}  // namespace
