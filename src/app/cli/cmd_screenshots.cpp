// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli screenshots: writes a map's screenshots as PNG files.
#include <ostream>

#include "Cli.h"
#include "CliInterrupts.h"
#include "CliPictures.h"
#include "CliText.h"
#include "picture/qt/PictureImage.h"
#include "unreal/UnLevelInfo.h"
#include "unreal/UnUtils.h"

namespace {

// Opens a package, reads its level information and saves each screenshot as a numbered PNG in the
// output folder. The file names are worked out in full before the first picture is saved, so that
// existing files can be refused as a group.
int RunScreenshots(CliContext& ctx) {
    const CliArgs args(ctx.args, {"--force"}, {"--out"});
    args.Expect(1, 1);
    const auto out = args.Value("--out");
    // Expect counts only the positional arguments, so the required option needs its own test.
    if (!out) throw CliUsageError("missing option --out DIR");

    const CliHoldInterrupts hold;
    CUnUtils package(args.Positional()[0]);
    const CUnLevelInfo level(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                             package.GetImportTable());
    // Comes before CliMakeOutDir, so a map without screenshots leaves no empty folder; it is
    // reported but is not a failure.
    if (level.GetScreenshotCount() == 0) {
        ctx.err << "modcrate-cli screenshots: " << CliPrintable(args.Positional()[0]) << ": no screenshots\n";
        return 0;
    }
    std::vector<std::string> fileNames;
    // The index is the link between name and picture: SHOT-0.png holds screenshot 0, and the loop
    // below relies on the same order.
    for (std::size_t i = 0; i < level.GetScreenshotCount(); ++i)
        fileNames.push_back("SHOT-" + std::to_string(i) + ".png");
    const std::filesystem::path dir = CliMakeOutDir(*out);
    CliCheckPictureFiles(dir, fileNames, args.Has("--force"));
    for (std::size_t i = 0; i < fileNames.size(); ++i) {
        // Checked ahead of each picture, so a stop falls between two files; those already saved
        // are not removed here.
        CliCheckInterrupt();
        const CPicturePixmap& pixmap = level.GetScreenshot(i).GetPixmap();
        SavePixmap(pixmap, (dir / fileNames[i]).string(), "png");
        ctx.out << fileNames[i] << " " << pixmap.GetWidth() << "x" << pixmap.GetHeight() << "\n";
    }
    return 0;
}

CliRegistrar reg{{"screenshots", "FILE --out DIR [--force]",
                  "Write a map's screenshots as DIR/SHOT-0.png, SHOT-1.png, ...",
                  "Options:\n"
                  "  --out DIR  the folder to write to (made when missing)\n"
                  "  --force    replace existing files; without it, nothing is written when\n"
                  "             one of the files exists\n",
                  RunScreenshots}};

}  // namespace
