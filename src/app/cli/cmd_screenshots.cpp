// modcrate-cli screenshots: writes a map's screenshots as PNG files.
#include <ostream>

#include "Cli.h"
#include "CliPictures.h"
#include "picture/qt/PictureImage.h"
#include "unreal/UnLevelInfo.h"
#include "unreal/UnUtils.h"

namespace {

int RunScreenshots(CliContext& ctx) {
    CliArgs args(ctx.args, {}, {"--out"});
    args.Expect(1, 1);
    const auto out = args.Value("--out");
    if (!out) throw CliUsageError{"--out DIR is required"};

    CUnUtils package(args.Positional()[0]);
    const CUnLevelInfo level(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                             package.GetImportTable());
    if (level.GetScreenshotCount() == 0) {
        ctx.err << args.Positional()[0] << ": no screenshots\n";
        return 0;
    }
    const std::filesystem::path dir = CliMakeOutDir(*out);
    for (std::size_t i = 0; i < level.GetScreenshotCount(); ++i) {
        const CPicturePixmap& pixmap = level.GetScreenshot(i).GetPixmap();
        const std::string fileName = "SHOT-" + std::to_string(i) + ".png";
        SavePixmap(pixmap, (dir / fileName).string(), "png");
        ctx.out << fileName << " " << pixmap.GetWidth() << "x" << pixmap.GetHeight() << "\n";
    }
    return 0;
}

CliRegistrar reg{{"screenshots", "FILE --out DIR",
                  "Write a map's screenshots as DIR/SHOT-0.png, SHOT-1.png, ...", RunScreenshots}};

}  // namespace
