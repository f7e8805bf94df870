// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "TestSupport.h"
#include "unreal/UnLevelInfo.h"
#include "unreal/UnTexture.h"
#include "unreal/UnUtils.h"

namespace {

namespace fs = std::filesystem;

bool HoldsTextures(const fs::path& path) {
    static const std::set<std::string> kExtensions = {".utx", ".ut2", ".unr", ".usx"};
    return kExtensions.count(path.extension().string()) != 0;
}

std::string LastPart(const std::string& message) {
    const std::size_t at = message.rfind(" : ");
    return at == std::string::npos ? message : message.substr(at + 3);
}

TEST(TextureCorpus, EveryTextureDecodesOrFailsWithAKnownMessage) {
    MODCRATE_REQUIRE_CORPUS(corpus);
    const std::set<std::string> known = {"The image is empty",
                                         "Possibly invalid data or too big image",
                                         "Unsupported image format",
                                         "Blocksize and dimensions out of sync",
                                         "Invalid number of colours",
                                         "Invalid palette reference",
                                         "Image read error"};
    std::map<std::string, int> decodedByFormat;
    for (const fs::path& path : testsupport::CorpusFiles()) {
        if (!HoldsTextures(path)) continue;
        std::optional<CUnUtils> package;
        try {
            package.emplace(path.string());
        } catch (const CError& e) {
            EXPECT_EQ(LastPart(e.GetMessage()), "Not an Unreal package") << path;
            continue;
        }
        for (const unr_actor_s& actor : package->GetActors("Texture")) {
            try {
                package->Seek(actor.name);
                const CUnTexture texture(package->GetFile(), package->GetNameTable(), package->GetExportTable(),
                                         package->GetImportTable());
                EXPECT_FALSE(texture.GetPixmap().IsEmpty()) << path << " " << actor.name;
                ++decodedByFormat[texture.GetFormatName()];
            } catch (const CError& e) {
                EXPECT_TRUE(known.count(LastPart(e.GetMessage()))) << path << " " << actor.name << ": " << e.GetMessage();
            }
        }
    }
    for (const char* format : {"P8", "DXT1", "DXT3", "DXT5", "RGBA8"})
        EXPECT_GT(decodedByFormat[format], 0) << format;
}

// Decodes one texture of a corpus package.
CPicturePixmap DecodeCorpusTexture(const fs::path& path, const std::string& name) {
    CUnUtils package(path.string());
    package.Seek(name);
    return CUnTexture(package.GetFile(), package.GetNameTable(), package.GetExportTable(), package.GetImportTable())
        .GetPixmap();
}

TEST(TextureCorpus, PicturesShowWhatTheirNamesSay) {
    MODCRATE_REQUIRE_CORPUS(corpus);
    // The Austrian flag, shaded, in the top ten rows of 16: red, white, red.
    const CPicturePixmap flag = DecodeCorpusTexture(corpus / "ut99/Textures/CountryFlags3.utx", "AT");
    ASSERT_EQ(flag.GetWidth(), 16u);
    for (std::uint32_t y : {1u, 8u}) {
        const CPicturePixel red = flag.FetchPixel(8, y);
        EXPECT_TRUE(red.red > 100 && red.green < 40 && red.blue < 40) << "row " << y;
    }
    const CPicturePixel white = flag.FetchPixel(8, 5);
    EXPECT_TRUE(white.red > 140 && white.green > 140 && white.blue > 140);

    // A white crosshair on a transparent ground: opaque white somewhere,
    // fully transparent corners.
    const CPicturePixmap cross = DecodeCorpusTexture(corpus / "ut2004/Textures/Crosshairs.utx", "Crosshair_Cross1");
    EXPECT_EQ(cross.FetchPixel(0, 0).alpha, 0);
    bool opaqueWhite = false;
    for (std::uint32_t y = 0; y < cross.GetHeight(); ++y)
        for (std::uint32_t x2 = 0; x2 < cross.GetWidth(); ++x2) {
            const CPicturePixel p = cross.FetchPixel(x2, y);
            opaqueWhite = opaqueWhite || (p.alpha > 200 && p.red > 200 && p.green > 200 && p.blue > 200);
        }
    EXPECT_TRUE(opaqueWhite);
}

struct MapCase {
    const char* path;
    const char* title;
    const char* author;
    const char* enterText;
    const char* idealPlayers;
    int screenshots;
};

TEST(TextureCorpus, MapsGiveTheirLevelInformation) {
    MODCRATE_REQUIRE_CORPUS(corpus);
    const MapCase cases[] = {
        {"ut99/Maps/CTF-Face.unr", "Facing Worlds", "Cedric 'Inoxx' Fiorentino", "", "4-10", 1},
        {"ut99/Maps/SCR-CityStreet.unr", "City Street", "Kenneth \"Shrimp\" Watson", "", "", 1},
        {"ut99/Maps/Entry.unr", "", "", "", "", 0},
        {"ut2004/Maps/CTF-Magma.ut2", "Magma", "ShaneCaudle", "", "", 3},
        {"ut2004/Maps/DM-2PP.ut2", "2PP", "Matt Schuelke", "Matt's First Map", "1 - 3", 0},
    };
    for (const auto& c : cases) {
        CUnUtils package((corpus / c.path).string());
        const CUnLevelInfo level(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                                 package.GetImportTable());
        EXPECT_EQ(level.GetTitle(), c.title) << c.path;
        EXPECT_EQ(level.GetAuthor(), c.author) << c.path;
        EXPECT_EQ(level.GetEnterText(), c.enterText) << c.path;
        EXPECT_EQ(level.GetIdealPlayers(), c.idealPlayers) << c.path;
        ASSERT_EQ(level.GetScreenshotCount(), c.screenshots) << c.path;
        for (std::size_t i = 0; i < level.GetScreenshotCount(); ++i)
            EXPECT_GE(level.GetScreenshot(i).GetPixmap().GetWidth(), 128u) << c.path << " screenshot " << i;
    }
}

}  // namespace
