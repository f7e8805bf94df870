// modcrate-cli textures: writes every texture of a package as a picture file.
#include <ostream>
#include <set>

#include "Cli.h"
#include "CliPictures.h"
#include "foundation/Text.h"
#include "picture/qt/PictureImage.h"
#include "unreal/UnTexture.h"
#include "unreal/UnUtils.h"

namespace {

int RunTextures(CliContext& ctx) {
    CliArgs args(ctx.args, {}, {"--out", "--format"});
    args.Expect(1, 1);
    const auto out = args.Value("--out");
    if (!out) throw CliUsageError{"--out DIR is required"};
    const std::string format = StrLowerCopy(args.Value("--format").value_or("png"));
    if (format != "png" && format != "bmp" && format != "jpg")
        throw CliUsageError{"--format must be png, bmp or jpg"};

    CUnUtils package(args.Positional()[0]);
    const std::filesystem::path dir = CliMakeOutDir(*out);
    // Objects are found by name, ignoring case, so each name is decoded once.
    std::set<std::string> done;
    int failures = 0;
    for (const unr_actor_s& actor : package.GetActors("Texture")) {
        if (!done.insert(StrLowerCopy(actor.name)).second) continue;
        try {
            package.Seek(actor.name);
            const CUnTexture texture(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                                     package.GetImportTable());
            const std::string fileName = CliSafeFileName(actor.name) + "." + format;
            SavePixmap(texture.GetPixmap(), (dir / fileName).string(), format);
            ctx.out << fileName << " " << texture.GetFormatName() << " " << texture.GetPixmap().GetWidth()
                    << "x" << texture.GetPixmap().GetHeight() << "\n";
        } catch (const CError& e) {
            ctx.err << actor.name << ": " << e.GetMessage() << "\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

CliRegistrar reg{{"textures", "FILE --out DIR [--format png|bmp|jpg]",
                  "Write every texture of a package as DIR/NAME.EXT", RunTextures}};

}  // namespace
