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
    for (const std::string& file : args.Positional()) {
        CliCheckInterrupt();
        const std::string output = UncompressRedirect(file, folder, args.Has("--force"));
        ctx.out << CliPrintable(output) << "\n";
    }
    return 0;
}

CliRegistrar reg{{"uncompress", "FILE.uz|FILE.uz2... [--out DIR] [--force]",
                  "Restore the package of a redirect file",
                  "Writes the package into DIR (made when missing; the current folder when\n"
                  "not given) under the name a .uz file stores, or a .uz2 file's own name\n"
                  "without \".uz2\".\n"
                  "A stored name with a folder in it is refused. Prints the path written.\n"
                  "\n"
                  "Options:\n"
                  "  --out DIR  the folder to write into\n"
                  "  --force    replace an existing file\n",
                  RunUncompress}};

}  // namespace
