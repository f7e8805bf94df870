// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli textures: writes every texture of a package as a picture file.
#include <algorithm>
#include <ostream>
#include <string_view>
#include <vector>

#include "Cli.h"
#include "CliInterrupts.h"
#include "CliPictures.h"
#include "CliStreams.h"
#include "CliText.h"
#include "foundation/Text.h"
#include "picture/qt/PictureImage.h"
#include "unreal/UnTexture.h"
#include "unreal/UnUtils.h"

namespace {

// The texture objects of a package, each name once (ignoring case), as
// export indices in export order: four bytes each, whatever the names.
std::vector<dword_t> TextureObjects(const CUnUtils& package) {
    const CUnNameTable& names = package.GetNameTable();
    const CUnExportTable& exports = package.GetExportTable();
    const auto texture = static_cast<std::int32_t>(names.FindName("Texture"));
    std::vector<bool> seen(std::size_t{names.GetCount()} + 1);
    std::vector<dword_t> objects;
    for (dword_t i = 0; i < exports.GetCount(); ++i) {
        const CUnExport entry = exports.GetExport(i);
        if (entry.GetSuper() != 0 || package.GetExportClassName(entry) != texture) continue;
        // Names that differ only in case share their first index.
        const dword_t first = names.FindName(names.GetName(static_cast<dword_t>(entry.GetObjectName())));
        if (seen[first]) continue;
        seen[first] = true;
        objects.push_back(i);
    }
    return objects;
}

// The picture file names of the objects, one at a time and the same in
// every pass. Only names that may collide are remembered: those of a name
// cut short or with a character replaced (a name that kept all its
// characters differs from every other, ignoring case, and holds no '_' that
// a replacement or a suffix brings).
class CTextureFileNames {
public:
    CTextureFileNames(const CUnUtils& package, std::string format) : package_(package), format_(std::move(format)) {}

    std::string Next(dword_t exportIndex) {
        const std::string_view full = package_.GetNameTable().GetName(
            static_cast<dword_t>(package_.GetExportTable().GetExport(exportIndex).GetObjectName()));
        const std::string name(full.substr(0, std::min(full.size(), unr_actor_s::kMaxName)));
        const std::string safe = CliSafeFileName(name);
        if (name.size() == full.size() && safe.find('_') == std::string::npos) return safe + "." + format_;
        return names_.Take(safe, format_);
    }

private:
    const CUnUtils& package_;
    std::string format_;
    CliPictureNames names_;
};

int WriteTextures(CliContext& ctx, const std::string& path, const std::string& out, const std::string& format,
                  bool force);

int RunTextures(CliContext& ctx) {
    const CliArgs args(ctx.args, {"--force"}, {"--out", "--format"}, {0});
    args.Expect(1, 1);
    const auto out = args.Value("--out");
    if (!out) throw CliUsageError("missing option --out DIR");
    const std::string format = StrLowerCopy(args.Value("--format").value_or("png"));
    if (format != "png" && format != "bmp" && format != "jpg")
        throw CliUsageError("--format must be png, bmp or jpg");

    const CliHoldInterrupts hold;
    int failures = 0;
    CliWithInputFile(args.Positional()[0], [&](const std::string& path) {
        failures = WriteTextures(ctx, path, *out, format, args.Has("--force"));
    });
    return failures == 0 ? 0 : 1;
}

// Writes the textures of the package at path into the folder out; returns
// how many could not be decoded.
int WriteTextures(CliContext& ctx, const std::string& path, const std::string& out, const std::string& format,
                  bool force) {
    CUnUtils package(path);
    const std::vector<dword_t> objects = TextureObjects(package);
    const std::filesystem::path dir = CliMakeOutDir(out);
    // Nothing is written when one of the files may not be replaced.
    {
        CTextureFileNames names(package, format);
        for (dword_t object : objects) CliCheckPictureFiles(dir, {names.Next(object)}, force);
    }

    int failures = 0;
    CTextureFileNames names(package, format);
    for (dword_t object : objects) {
        CliCheckInterrupt();
        const std::string fileName = names.Next(object);
        const CUnExport entry = package.GetExportTable().GetExport(object);
        const std::string objectName(package.GetNameTable().GetName(static_cast<dword_t>(entry.GetObjectName())));
        try {
            package.GetFile().Seek(static_cast<dword_t>(entry.GetSerialOffset()));
            const CUnTexture texture(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                                     package.GetImportTable());
            SavePixmap(texture.GetPixmap(), (dir / fileName).string(), format);
            ctx.out << fileName << " " << CliPrintable(texture.GetFormatName()) << " "
                    << texture.GetPixmap().GetWidth() << "x" << texture.GetPixmap().GetHeight() << "\n";
        } catch (const CError& e) {
            ctx.err << "modcrate-cli textures: " << CliPrintable(objectName) << ": "
                    << CliErrorText(e) << "\n";
            ++failures;
        }
    }
    return failures;
}

CliRegistrar reg{{"textures", "FILE --out DIR [--format png|bmp|jpg] [--force]",
                  "Write every texture of a package as DIR/NAME.EXT",
                  "NAME is the texture's name with every character other than letters,\n"
                  "digits, '-', '_' and '.' turned into '_'; names that then collide get\n"
                  "the suffixes _2, _3, ... A texture that cannot be decoded is reported and\n"
                  "the others are still written (exit status 1). FILE \"-\" reads the\n"
                  "package from standard input.\n"
                  "\n"
                  "Options:\n"
                  "  --out DIR     the folder to write to (made when missing)\n"
                  "  --format EXT  png (the default), bmp or jpg\n"
                  "  --force       replace existing files; without it, nothing is written\n"
                  "                when one of the files exists\n",
                  RunTextures}};

}  // namespace
