// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli screenshots: writes a map's screenshots as PNG files.
#include <ostream>

#include "Cli.h"
#include "CliInterrupts.h"
#include "CliPictures.h"
#include "CliStreams.h"
#include "CliText.h"
#include "picture/qt/PictureImage.h"
#include "unreal/UnLevelInfo.h"
#include "unreal/UnUtils.h"

namespace {

// Writes the screenshots of the map at path (given on the command line as given).
void WriteScreenshots(CliContext& ctx, const std::string& given, const std::string& path,
                      const std::string& out, bool force);

// Checks the command line, then lets CliWithInputFile supply the path to read. WriteScreenshots
// gets that path for opening the map and the argument as typed for its messages, where "-" becomes
// "standard input".
int RunScreenshots(CliContext& ctx) {
    const CliArgs args(ctx.args, {"--force"}, {"--out"}, {0});
    args.Expect(1, 1);
    const auto out = args.Value("--out");
    // Tested before the input is touched, so a missing option does not first consume standard
    // input.
    if (!out) throw CliUsageError("missing option --out DIR");

    const CliHoldInterrupts hold;
    CliWithInputFile(args.Positional()[0], [&](const std::string& path) {
        WriteScreenshots(ctx, args.Positional()[0], path, *out, args.Has("--force"));
    });
    return 0;
}

void WriteScreenshots(CliContext& ctx, const std::string& given, const std::string& path,
                      const std::string& out, bool force) {
    CUnUtils package(path);
    const CUnLevelInfo level(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                             package.GetImportTable());
    // A map without screenshots is no failure: the function returns before the output folder is
    // made, and the command ends with status 0.
    if (level.GetScreenshotCount() == 0) {
        ctx.err << "modcrate-cli screenshots: " << CliPrintable(given == "-" ? "standard input" : given)
                << ": no screenshots\n";
        return;
    }
    // All names are made before any picture is saved, so that the check below can refuse the whole
    // set at once. Three screenshots give SHOT-0.png to SHOT-2.png.
    std::vector<std::string> fileNames;
    for (std::size_t i = 0; i < level.GetScreenshotCount(); ++i)
        fileNames.push_back("SHOT-" + std::to_string(i) + ".png");
    const std::filesystem::path dir = CliMakeOutDir(out);
    CliCheckPictureFiles(dir, fileNames, force);
    for (std::size_t i = 0; i < fileNames.size(); ++i) {
        // Looked at between pictures, never in the middle of saving one; pictures saved before an
        // interrupt are not removed here.
        CliCheckInterrupt();
        const CPicturePixmap& pixmap = level.GetScreenshot(i).GetPixmap();
        SavePixmap(pixmap, (dir / fileNames[i]).string(), "png");
        ctx.out << fileNames[i] << " " << pixmap.GetWidth() << "x" << pixmap.GetHeight() << "\n";
    }
}

CliRegistrar reg{{"screenshots", "FILE --out DIR [--force]",
                  "Write a map's screenshots as DIR/SHOT-0.png, SHOT-1.png, ...",
                  "FILE \"-\" reads the map from standard input.\n"
                  "\n"
                  "Options:\n"
                  "  --out DIR  the folder to write to (made when missing)\n"
                  "  --force    replace existing files; without it, nothing is written when\n"
                  "             one of the files exists\n",
                  RunScreenshots}};

}  // namespace
