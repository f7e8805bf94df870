// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include <functional>

#include "ReaderFixtures.h"
#include "TestSupport.h"
#include "TexturePackage.h"
#include "picture/TexelDecode.h"
#include "unreal/PictureSourceUTX.h"
#include "unreal/UnTexture.h"
#include "unreal/UnUtils.h"

using namespace testsupport;

namespace {

const CPicturePixel kRed(248, 0, 0, 255), kGreen(0, 252, 0, 255), kBlue(0, 0, 248, 255),
    kWhite(248, 252, 248, 255), kBlack(0, 0, 0, 255), kNothing;

// A DXT1 colour block with end points c0, c1 where texel i takes index i % 4
// (or index 0 everywhere for a solid block).
std::string ColourBlock(std::uint16_t c0, std::uint16_t c1, bool solid = false) {
    const char indices = solid ? '\0' : '\xE4';
    return Le16(c0) + Le16(c1) + std::string(4, indices);
}

struct Result {
    std::optional<CPicturePixmap> pixmap;
    std::string error;
    dword_t uclamp = 0, vclamp = 0;
};

// Builds the package and decodes the texture export reference from it.
Result Decode(PackageBuilder& b, std::int32_t reference) {
    const std::string bytes = b.Build();
    CUnUtils package("mem.utx", readertest::Span(bytes));
    readertest::SeekToExport(package, reference);
    try {
        CUnTexture texture(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                           package.GetImportTable());
        return {texture.GetPixmap(), "", texture.GetUClamp(), texture.GetVClamp()};
    } catch (const CError& e) {
        return {std::nullopt, e.GetMessage()};
    }
}

// The DXT3/DXT5 test block: texel i gets alpha i * 17 (DXT3) or the i % 8th
// entry of the table from 255 down to 0 (DXT5); colours as ColourBlock(white, black).
const std::string kDxt3Block = std::string("\x10\x32\x54\x76\x98\xBA\xDC\xFE", 8) + ColourBlock(0xFFFF, 0);
const std::string kDxt5Block = std::string("\xFF\x00\x88\xC6\xFA\x88\xC6\xFA", 8) + ColourBlock(0xFFFF, 0);
const std::uint8_t kDxt5Alpha[8] = {255, 0, 218, 182, 145, 109, 72, 36};
const CPicturePixel kFourColours[4] = {kWhite, kBlack, {165, 168, 165, 255}, {82, 84, 82, 255}};

CPicturePixel WithAlpha(CPicturePixel p, std::uint8_t alpha) {
    p.alpha = alpha;
    return p;
}

struct DecodeCase {
    const char* name;
    std::uint16_t version;
    std::function<std::int32_t(TexturePackage&, std::uint16_t)> build;
    std::uint32_t width, height;
    std::function<CPicturePixel(std::uint32_t x, std::uint32_t y)> expected;
};

std::function<std::int32_t(TexturePackage&, std::uint16_t)> Dxt(std::uint8_t code, const std::string& block) {
    return [=](TexturePackage& t, std::uint16_t v) {
        return t.Texture([&](PropertyList& p) { p.Byte("Format", code).Int("USize", 4).Int("VSize", 4); },
                         Mipmap(v, block, 4, 4));
    };
}

TEST(Texture, DecodesEveryFormat) {
    const auto p8 = [](std::uint8_t formatCode, const char* formatName) {
        return [=](TexturePackage& t, std::uint16_t v) {
            const std::int32_t palette = t.Palette({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 0}});
            return t.Texture(
                [&](PropertyList& p) { p.Object("Palette", palette).Byte(formatName, formatCode); },
                Mipmap(v, std::string("\x00\x01\x02\x03\x02\x01", 6), 3, 2));
        };
    };
    const auto p8Expected = [](std::uint32_t x, std::uint32_t y) {
        const CPicturePixel palette[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 0}, kNothing};
        const int texels[6] = {0, 1, 2, 3, 2, 1};
        return palette[texels[y * 3 + x]];
    };
    const auto bgra = [](bool alpha) {
        return [=](TexturePackage& t, std::uint16_t v) {
            return t.Texture([&](PropertyList& p) { p.Byte("Format", 5).Bool("bAlphaTexture", alpha); },
                             Mipmap(v, std::string("\x0A\x14\x1E\x28\x01\x02\x03\x00", 8), 2, 1));
        };
    };
    const auto grey = [](bool alpha) {
        return [=](TexturePackage& t, std::uint16_t v) {
            return t.Texture([&](PropertyList& p) { p.Byte("Format", 10).Bool("bAlphaTexture", alpha); },
                             Mipmap(v, std::string("\x34\x12\xFF\x00", 4), 1, 2));
        };
    };
    const auto dxt3 = [](std::uint32_t x, std::uint32_t y) {
        return WithAlpha(kFourColours[x], (y * 4 + x) * 17);
    };
    const auto dxt5 = [](std::uint32_t x, std::uint32_t y) {
        return WithAlpha(kFourColours[x], kDxt5Alpha[(y * 4 + x) % 8]);
    };
    // Four solid blocks on a 6 by 6 texture: blocks run left to right, then
    // down, and the partial blocks at the edges are read and placed.
    const auto quadrants = [](TexturePackage& t, std::uint16_t v) {
        const std::string blocks = ColourBlock(0xF800, 0, true) + ColourBlock(0x07E0, 0, true) +
                                   ColourBlock(0x001F, 0, true) + ColourBlock(0xFFFF, 0, true);
        return t.Texture([&](PropertyList& p) { p.Byte("Format", 3).Int("USize", 6).Int("VSize", 6); },
                         Mipmap(v, blocks, 6, 6));
    };

    const DecodeCase cases[] = {
        {"palette", 128, p8(0, "Format"), 3, 2, p8Expected},
        {"palette by compformat 3", 128, p8(3, "CompFormat"), 3, 2, p8Expected},
        {"palette, first generation", 69, p8(0, "Format"), 3, 2, p8Expected},
        {"dxt1", 128, Dxt(3, ColourBlock(0xFFFF, 0)), 4, 4, [](auto x, auto) { return kFourColours[x]; }},
        {"dxt1 blocks placed", 128, quadrants, 6, 6,
         [](auto x, auto y) {
             return (const CPicturePixel[]){kRed, kGreen, kBlue, kWhite}[(y / 4) * 2 + x / 4];
         }},
        {"dxt1 that names a palette", 128,
         [](TexturePackage& t, std::uint16_t v) {
             const std::int32_t palette = t.Palette({{1, 2, 3, 4}});
             return t.Texture(
                 [&](PropertyList& p) {
                     p.Object("Palette", palette).Byte("Format", 3).Int("USize", 4).Int("VSize", 4);
                 },
                 Mipmap(v, ColourBlock(0xFFFF, 0), 4, 4));
         },
         4, 4, [](auto x, auto) { return kFourColours[x]; }},
        {"dxt1 of version 100", 100, Dxt(3, ColourBlock(0xFFFF, 0)), 4, 4,
         [](auto x, auto) { return kFourColours[x]; }},
        {"dxt3 code 7", 128, Dxt(7, kDxt3Block), 4, 4, dxt3},
        {"dxt3 code 6 up to version 69", 69, Dxt(6, kDxt3Block), 4, 4, dxt3},
        {"dxt5 code 8", 118, Dxt(8, kDxt5Block), 4, 4, dxt5},
        {"dxt5 code 7 up to version 69", 68, Dxt(7, kDxt5Block), 4, 4, dxt5},
        {"32-bit colour with alpha", 128, bgra(true), 2, 1,
         [](auto x, auto) { return x == 0 ? CPicturePixel(30, 20, 10, 40) : CPicturePixel(3, 2, 1, 0); }},
        {"32-bit colour opaque", 128, bgra(false), 2, 1,
         [](auto x, auto) { return x == 0 ? CPicturePixel(30, 20, 10, 255) : CPicturePixel(3, 2, 1, 255); }},
        {"grey", 128, grey(false), 1, 2,
         [](auto, auto y) {
             return y == 0 ? CPicturePixel(0x12, 0x12, 0x12, 255) : CPicturePixel(0, 0, 0, 255);
         }},
        {"grey with alpha", 128, grey(true), 1, 2,
         [](auto, auto y) {
             return y == 0 ? CPicturePixel(0x34, 0x34, 0x34, 0x12) : CPicturePixel(255, 255, 255, 0);
         }},
    };
    for (const auto& c : cases) {
        TexturePackage t(c.version);
        const std::int32_t texture = c.build(t, c.version);
        const Result r = Decode(t.b, texture);
        ASSERT_TRUE(r.pixmap) << c.name << ": " << r.error;
        ASSERT_EQ(r.pixmap->GetWidth(), c.width) << c.name;
        ASSERT_EQ(r.pixmap->GetHeight(), c.height) << c.name;
        for (std::uint32_t y = 0; y < c.height; ++y)
            for (std::uint32_t x = 0; x < c.width; ++x)
                EXPECT_EQ(r.pixmap->FetchPixel(x, y), c.expected(x, y)) << c.name << " at " << x << "," << y;
    }
}

struct ErrorCase {
    const char* name;
    std::uint16_t version;
    std::function<std::int32_t(TexturePackage&, std::uint16_t)> build;
    const char* message;  // after "CUnTexture::CUnTexture : CUnTexture::ReadImageData : "
};

TEST(Texture, RefusesBadTextures) {
    const auto withFormat = [](std::uint8_t code, std::string texels = "\x01", std::uint32_t w = 1,
                               std::uint32_t h = 1, std::uint8_t count = 1,
                               std::optional<std::int32_t> size = {}) {
        return [=](TexturePackage& t, std::uint16_t v) {
            return t.Texture([&](PropertyList& p) { p.Byte("Format", code); },
                             Mipmap(v, texels, w, h, count, size));
        };
    };
    const auto palette = [](std::optional<std::int32_t> reference, std::int32_t colours) {
        return [=](TexturePackage& t, std::uint16_t v) {
            const std::int32_t pal =
                t.Palette(std::vector<CPicturePixel>(colours > 0 && colours <= 256 ? colours : 1), colours);
            return t.Texture([&](PropertyList& p) { p.Object("Palette", reference.value_or(pal)); },
                             Mipmap(v, std::string(1, '\0'), 1, 1));
        };
    };
    const auto dxt = [](std::int32_t usize, std::int32_t vsize, std::string data, std::uint32_t w,
                        std::uint32_t h) {
        return [=](TexturePackage& t, std::uint16_t v) {
            return t.Texture(
                [&](PropertyList& p) { p.Byte("Format", 3).Int("USize", usize).Int("VSize", vsize); },
                Mipmap(v, data, w, h, 1, 8));
        };
    };
    const auto truncated = [](TexturePackage& t, std::uint16_t) {
        return t.Object(t.textureClass, "Cut", PropertyList(t.b).Byte("Format", 5).Data());
    };
    const std::string block = ColourBlock(0xFFFF, 0);

    const ErrorCase cases[] = {
        {"before mipmap sizes were stored", 62, withFormat(5), "The image is empty"},
        {"no mipmaps", 128, withFormat(5, "\x01", 1, 1, 0), "The image is empty"},
        {"no data", 128, withFormat(5, "", 1, 1), "The image is empty"},
        {"data over the limit", 128, withFormat(5, "", 1, 1, 1, 4 * 1024 * 1024 + 1),
         "Possibly invalid data or too big image"},
        {"negative data size", 128, withFormat(5, "", 1, 1, 1, -4), "Possibly invalid data or too big image"},
        {"format 1", 128, withFormat(1), "Unsupported image format"},
        {"format 6 after version 69", 70, withFormat(6), "Unsupported image format"},
        {"format 8 up to version 69", 69, withFormat(8), "Unsupported image format"},
        {"format 10 up to version 69", 69, withFormat(10), "Unsupported image format"},
        {"trailer larger than the data", 128, withFormat(0, std::string(4095, '\0'), 64, 64),
         "CUnTexture::ReadImageP8 : Blocksize and dimensions out of sync"},
        {"trailer product beyond 32 bits", 128, withFormat(5, "\x01\x02\x03\x04", 0x10000, 0x10000),
         "CUnTexture::ReadImageRGBA : Blocksize and dimensions out of sync"},
        {"trailer product beyond 64 bits", 128, withFormat(5, "\x01\x02\x03\x04", 0x80000000u, 0x80000000u),
         "CUnTexture::ReadImageRGBA : Blocksize and dimensions out of sync"},
        {"grey trailer product beyond 64 bits", 128,
         withFormat(10, "\x01\x02\x03\x04", 4294836226u, 2147549185u),
         "CUnTexture::ReadImageGRAY : Blocksize and dimensions out of sync"},
        {"grey trailer too large", 128, withFormat(10, "\x01\x02\x03", 2, 1),
         "CUnTexture::ReadImageGRAY : Blocksize and dimensions out of sync"},
        {"no palette", 128, withFormat(0), "CUnTexture::ReadImageP8 : Invalid palette reference"},
        {"palette of an import", 128, palette(-1, 1), "CUnTexture::ReadImageP8 : Invalid palette reference"},
        {"palette beyond the exports", 128, palette(9, 1),
         "CUnTexture::ReadImageP8 : Invalid palette reference"},
        {"palette of no colours", 128, palette({}, 0), "CUnTexture::ReadImageP8 : Invalid number of colours"},
        {"palette of 257 colours", 128, palette({}, 257),
         "CUnTexture::ReadImageP8 : Invalid number of colours"},
        {"dxt trailer differs", 128, dxt(4, 4, block, 4, 8), "CUnTexture::ReadImageDXT : Image read error"},
        {"dxt claims 65535 by 65535", 128, dxt(65535, 65535, block, 65535, 65535),
         "CUnTexture::ReadImageDXT : Possibly invalid data or too big image"},
        {"dxt blocks missing from the file", 128, dxt(64, 64, block, 64, 64),
         "CUnTexture::ReadImageDXT : Possibly invalid data or too big image"},
    };
    for (const auto& c : cases) {
        TexturePackage t(c.version);
        const std::int32_t texture = c.build(t, c.version);
        const Result r = Decode(t.b, texture);
        EXPECT_EQ(r.error, std::string("CUnTexture::CUnTexture : CUnTexture::ReadImageData : ") + c.message)
            << c.name;
    }

    TexturePackage t;
    const Result r = Decode(t.b, truncated(t, 128));
    EXPECT_EQ(
        r.error.rfind("CUnTexture::CUnTexture : CUnTexture::ReadImageData : CUnProperty::CUnProperty", 0), 0u)
        << r.error;
    EXPECT_NE(r.error.find("Not enough data"), std::string::npos) << r.error;
}

TEST(Texture, DataOfExactlyTheLimitIsAccepted) {
    TexturePackage t;
    const std::int32_t texture = t.Texture([](PropertyList& p) { p.Byte("Format", 5); },
                                           Mipmap(128, std::string(4 * 1024 * 1024, '\x7F'), 1024, 1024));
    const Result r = Decode(t.b, texture);
    ASSERT_TRUE(r.pixmap) << r.error;
    EXPECT_EQ(r.pixmap->FetchPixel(1023, 1023), CPicturePixel(0x7F, 0x7F, 0x7F, 255));
}

TEST(Texture, KeepsClampsAndServesAsPictureSource) {
    TexturePackage t;
    const std::int32_t texture =
        t.Texture([](PropertyList& p) { p.Byte("Format", 5).Int("UClamp", 0x12345).Int("VClamp", 7); },
                  Mipmap(128, "\x01\x02\x03\x04", 1, 1));
    const std::string bytes = t.b.Build();
    CUnUtils package("mem.utx", readertest::Span(bytes));
    readertest::SeekToExport(package, texture);
    const CUnTexture decoded(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                             package.GetImportTable());
    EXPECT_EQ(decoded.GetUClamp(), 0x2345u);
    EXPECT_EQ(decoded.GetVClamp(), 7u);

    CPictureSourceUTX source(decoded);
    CPicturePixmap copy = source.ReadPixmap();
    EXPECT_EQ(copy.FetchPixel(0, 0), CPicturePixel(3, 2, 1, 255));
    copy.StorePixel(0, 0, kNothing);
    EXPECT_EQ(decoded.GetPixmap().FetchPixel(0, 0), CPicturePixel(3, 2, 1, 255));
    try {
        source.WritePixmap(copy);
        FAIL() << "writing succeeded";
    } catch (const CError& e) {
        EXPECT_STREQ(e.GetMessage(), "Can't write UTX files");
    }
}

TEST(Texture, ZeroSizedTrailerGivesAnEmptyPicture) {
    TexturePackage t;
    const std::int32_t texture =
        t.Texture([](PropertyList& p) { p.Byte("Format", 5); }, Mipmap(128, "\x01", 0, 0));
    const Result r = Decode(t.b, texture);
    ASSERT_TRUE(r.pixmap) << r.error;
    EXPECT_TRUE(r.pixmap->IsEmpty());
}

}  // namespace

namespace {

TEST(TexturesCommand, WritesEveryTextureAndReportsFailures) {
    TexturePackage t;
    t.Texture([](PropertyList& p) { p.Byte("Format", 5); }, Mipmap(128, "\x01\x02\x03\x04", 1, 1), "Good");
    t.Texture([](PropertyList& p) { p.Byte("Format", 1); }, Mipmap(128, "\x01", 1, 1), "Bad");
    t.Texture([](PropertyList& p) { p.Byte("Format", 5); }, Mipmap(128, "\x01\x02\x03\x04", 1, 1), "../up");
    TempDir dir;
    t.b.WriteTo(dir / "pkg.utx");
    const std::string command =
        ShellQuote(CliPath().string()) + " textures " + ShellQuote((dir / "pkg.utx").string());

    const CommandResult png = RunCommand(command + " --out " + ShellQuote((dir / "out").string()));
    EXPECT_EQ(png.exitCode, 1);
    EXPECT_EQ(png.out, "Good.png RGBA8 1x1\n.._up.png RGBA8 1x1\n");
    // The user sees the innermost reason; --verbose shows the whole chain.
    EXPECT_EQ(png.err, "modcrate-cli textures: Bad: Unsupported image format\n");
    EXPECT_EQ(ReadFile(dir / "out" / "Good.png").substr(1, 3), "PNG");
    EXPECT_TRUE(fs::exists(dir / "out" / ".._up.png"));
    EXPECT_FALSE(fs::exists(dir / "up.png"));

    const CommandResult jpg =
        RunCommand(command + " --format JPG --out " + ShellQuote((dir / "jpg").string()));
    EXPECT_EQ(jpg.exitCode, 1);
    EXPECT_TRUE(fs::exists(dir / "jpg" / "Good.jpg"));
    const CommandResult verbose =
        RunCommand(command + " --verbose --format jpg --out " + ShellQuote((dir / "verbose").string()));
    EXPECT_NE(verbose.err.find("CUnTexture::ReadImageData : Unsupported image format"), std::string::npos)
        << verbose.err;

    EXPECT_EQ(RunCommand(command + " --format gif --out " + ShellQuote((dir / "gif").string())).exitCode, 2);
    EXPECT_EQ(RunCommand(command).exitCode, 2);
}

}  // namespace
