// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli textures: writes every texture of a package as a picture file.
#include <ostream>
#include <set>

#include "Cli.h"
#include "CliInterrupts.h"
#include "CliPictures.h"
#include "CliText.h"
#include "foundation/Text.h"
#include "picture/qt/PictureImage.h"
#include "unreal/UnTexture.h"
#include "unreal/UnUtils.h"

namespace {

int RunTextures(CliContext& ctx) {
    const CliArgs args(ctx.args, {"--force"}, {"--out", "--format"});
    args.Expect(1, 1);
    const auto out = args.Value("--out");
    if (!out) throw CliUsageError("missing option --out DIR");
    const std::string format = StrLowerCopy(args.Value("--format").value_or("png"));
    if (format != "png" && format != "bmp" && format != "jpg")
        throw CliUsageError("--format must be png, bmp or jpg");

    const CliHoldInterrupts hold;
    CUnUtils package(args.Positional()[0]);
    // Objects are found by name, ignoring case, so each name is decoded once.
    std::vector<std::string> objects;
    std::vector<std::string> fileNames;
    std::set<std::string> seen;
    CliPictureNames names;
    for (const unr_actor_s& actor : package.GetActors("Texture")) {
        if (!seen.insert(StrLowerCopy(actor.name)).second) continue;
        objects.push_back(actor.name);
        fileNames.push_back(names.Take(CliSafeFileName(actor.name), format));
    }
    const std::filesystem::path dir = CliMakeOutDir(*out);
    CliCheckPictureFiles(dir, fileNames, args.Has("--force"));

    int failures = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        CliCheckInterrupt();
        try {
            package.Seek(objects[i]);
            const CUnTexture texture(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                                     package.GetImportTable());
            SavePixmap(texture.GetPixmap(), (dir / fileNames[i]).string(), format);
            ctx.out << fileNames[i] << " " << CliPrintable(texture.GetFormatName()) << " "
                    << texture.GetPixmap().GetWidth() << "x" << texture.GetPixmap().GetHeight() << "\n";
        } catch (const CError& e) {
            ctx.err << "modcrate-cli textures: " << CliPrintable(objects[i]) << ": "
                    << CliErrorText(e.GetMessage()) << "\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

CliRegistrar reg{{"textures", "FILE --out DIR [--format png|bmp|jpg] [--force]",
                  "Write every texture of a package as DIR/NAME.EXT",
                  "NAME is the texture's name with every character other than letters,\n"
                  "digits, '-', '_' and '.' turned into '_'; names that then collide get\n"
                  "the suffixes _2, _3, ... A texture that cannot be decoded is reported and\n"
                  "the others are still written (exit status 1).\n"
                  "\n"
                  "Options:\n"
                  "  --out DIR     the folder to write to (made when missing)\n"
                  "  --format EXT  png (the default), bmp or jpg\n"
                  "  --force       replace existing files; without it, nothing is written\n"
                  "                when one of the files exists\n",
                  RunTextures}};

}  // namespace
