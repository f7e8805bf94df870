// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli new: writes a new project made of the start-up defaults.
#include <ostream>

#include "Cli.h"
#include "CliInterrupts.h"
#include "CliProject.h"
#include "CliText.h"
#include "foundation/Error.h"
#include "platform/FileStatus.h"
#include "project/McDoc.h"

namespace {

// Builds a project from the start-up defaults, saves it under the one path given and prints how
// many file types, denied packages and search paths it got. The test for an existing file comes
// before any loading, so a refusal costs nothing and leaves that file as it was; --force passes
// over the test. The counts are read from the document after the save, so the line appears only
// when CliSaveProject has returned.
int RunNew(CliContext& ctx) {
    const CliArgs args(ctx.args, {"--force"});
    args.Expect(1, 1);
    const std::string& path = args.Positional()[0];
    const CliHoldInterrupts hold;
    if (CFileStatus::Query(path) && !args.Has("--force"))
        throw CliFileExists(path);
    CMcDoc doc;
    doc.LoadDefaults(ctx.exePath.string());
    // Interrupts are held from before the file test, so this is the point where a pending one can
    // still stop the command with nothing written.
    CliCheckInterrupt();
    CliSaveProject(doc, path);
    ctx.out << "Wrote " << CliPrintable(path) << " (" << doc.GetFileTypes().size() << " file types, "
            << doc.GetDenyList().size() << " denied packages, " << doc.GetPaths().size()
            << " search paths)\n";
    return 0;
}

CliRegistrar reg{{"new", "PROJECT.mcp [--force]", "Write a new project from the defaults",
                  "The defaults are the default project beside the program (its file types\n"
                  "and deny list) and the search paths of the games that the Wine registry\n"
                  "names (see WINEPREFIX in \"modcrate-cli --help\").\n"
                  "\n"
                  "Options:\n"
                  "  --force  overwrite an existing file\n",
                  RunNew}};

}  // namespace
