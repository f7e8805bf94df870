// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "DocumentedJson.h"
#include "ReaderFixtures.h"
#include "TestSupport.h"
#include "TexturePackage.h"
#include "unreal/UnLevelInfo.h"
#include "unreal/UnMaterialSequence.h"
#include "unreal/UnUtils.h"

using namespace testsupport;

namespace {

// The state frame a LevelInfo's data starts with: node, state node, probe
// mask and latent action, and an offset when the node is set.
std::string StateFrame(std::int32_t node = 0) {
    return CompactIndex(node) + CompactIndex(0) + std::string(12, '\0') + (node != 0 ? CompactIndex(9) : "");
}

struct MapPackage : TexturePackage {
    explicit MapPackage(std::uint16_t version) : TexturePackage(version) {
        levelInfoClass = b.ImportClass("LevelInfo", engine);
        sequenceClass = b.ImportClass("MaterialSequence", engine);
    }

    template <class F>
    void LevelInfo(F&& props, std::int32_t node = 0) {
        PropertyList list(b);
        props(list);
        Object(levelInfoClass, "LevelInfo0", StateFrame(node) + list.End());
    }

    // A 1 by 1 texture of one colour (32-bit colour data).
    std::int32_t Solid(std::uint8_t red, std::uint8_t format = 5) {
        return Texture([&](PropertyList& p) { p.Byte("Format", format); },
                       Mipmap(b.Version(), std::string{0, 0, char(red), 0}, 1, 1));
    }

    std::int32_t Sequence(const std::vector<std::int32_t>& materials) {
        std::string items;
        for (std::size_t i = 0; i < materials.size(); ++i)
            items += PropertyList(b)
                         .Object("Material", materials[i])
                         .Float("Time", 0.5f * float(i))
                         .Byte("Action", std::uint8_t(i))
                         .End();
        return Object(
            sequenceClass, "Shots",
            PropertyList(b).Float("TotalTime", 2).Array("SequenceItems", int(materials.size()), items).End());
    }

    std::int32_t levelInfoClass = 0;
    std::int32_t sequenceClass = 0;
};

PropertyTag Tag(std::int32_t name, std::uint8_t type, const std::string& value) {
    PropertyTag tag;
    tag.name = name;
    tag.type = type;
    tag.value = value;
    return tag;
}

struct Level {
    std::string author, title, enterText, players, error;
    std::vector<int> shots;  // red of each screenshot's first pixel
};

Level Read(PackageBuilder& b) {
    const std::string bytes = b.Build();
    CUnUtils package("map.ut2", readertest::Span(bytes));
    Level level;
    try {
        const CUnLevelInfo info(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                                package.GetImportTable());
        level.author = info.GetAuthor();
        level.title = info.GetTitle();
        level.enterText = info.GetEnterText();
        level.players = info.GetIdealPlayers();
        for (std::size_t i = 0; i < info.GetScreenshotCount(); ++i)
            level.shots.push_back(info.GetScreenshot(i).GetPixmap().FetchPixel(0, 0).red);
    } catch (const CError& e) {
        level.error = e.GetMessage();
    }
    return level;
}

struct TextCase {
    const char* name;
    std::uint16_t version;
    std::function<void(PropertyList&, PackageBuilder&)> props;
    std::string author, title, enterText, players, error;  // error: how the message starts
};

TEST(LevelInfo, ReadsTextsUntilTheStopRules) {
    const TextCase cases[] = {
        {"enter text after description", 128,
         [](auto& p, auto&) {
             p.Str("Author", "Ann").Str("Title", "Hall").Str("Description", "D").Str("LevelEnterText", "E");
         },
         "Ann", "Hall", "E", "", ""},
        {"description only", 128, [](auto& p, auto&) { p.Str("Description", "D"); }, "", "", "D", "", ""},
        {"empty enter text before description", 128,
         [](auto& p, auto&) { p.String("LevelEnterText", "").String("Description", "D"); }, "", "", "", "",
         ""},
        {"empty player count before a range", 128,
         [](auto& p, auto&) {
             p.String("IdealPlayerCount", "").Int("IdealPlayerCountMin", 2).Int("IdealPlayerCountMax", 4);
         },
         "", "", "", "", ""},
        {"enter text before description", 128,
         [](auto& p, auto&) { p.String("LevelEnterText", "E").String("Description", "D"); }, "", "", "E", "",
         ""},
        {"player range ends reading", 128,
         [](auto& p, auto&) {
             p.Int("IdealPlayerCountMin", 4).Int("IdealPlayerCountMax", 8).Str("Author", "late");
         },
         "", "", "", "4 - 8", ""},
        {"equal range reads on", 128,
         [](auto& p, auto&) {
             p.Int("IdealPlayerCountMin", 8).Int("IdealPlayerCountMax", 8).Str("Title", "on");
         },
         "", "on", "", "", ""},
        {"player count wins over a range", 128,
         [](auto& p, auto&) {
             p.Str("IdealPlayerCount", "6").Int("IdealPlayerCountMin", 2).Int("IdealPlayerCountMax", 4);
         },
         "", "", "", "6", ""},
        {"maximum before minimum", 128,
         [](auto& p, auto&) {
             p.Int("IdealPlayerCountMax", 8).Int("IdealPlayerCountMin", 2).Str("Title", "late");
         },
         "", "", "", "0 - 8", ""},
        {"version 69 ends at the screenshot", 69,
         [](auto& p, auto&) { p.String("Title", "T").Object("Screenshot", 0).String("Author", "late"); }, "",
         "T", "", "", ""},
        {"version 119 ends at the summary", 119,
         [](auto& p, auto&) {
             p.Object("Screenshot", 0).Str("Title", "T").Object("Summary", 0).Str("Author", "late");
         },
         "", "T", "", "", ""},
        {"version 100 ends at neither", 100,
         [](auto& p, auto&) { p.Object("Screenshot", 0).Object("Summary", 0).Str("Author", "A"); }, "A", "",
         "", "", ""},
        {"level ends reading", 128, [](auto& p, auto&) { p.Object("Level", 0).Str("Author", "late"); }, "",
         "", "", "", ""},
        {"ai profile ends reading", 69,
         [](auto& p, auto&) { p.Int("AIProfile", 1).String("Author", "late"); }, "", "", "", "", ""},
        {"text without a zero byte", 128,
         [](auto& p, auto& b) { p.Raw(Tag(b.Name("Author"), kPropStr, CompactIndex(3) + "abc")); }, "abc", "",
         "", "", ""},
        {"unsupported property ends with an error", 128,
         [](auto& p, auto& b) { p.Raw(Tag(b.Name("Odd"), kPropClass, std::string(16, 'x'))); }, "", "", "",
         "", "CUnLevelInfo::CUnLevelInfo : CUnProperty::CUnProperty : Odd : Unsupported property"},
    };
    for (const auto& c : cases) {
        MapPackage map(c.version);
        map.LevelInfo([&](PropertyList& p) { c.props(p, map.b); });
        const Level level = Read(map.b);
        EXPECT_EQ(level.author, c.author) << c.name;
        EXPECT_EQ(level.title, c.title) << c.name;
        EXPECT_EQ(level.enterText, c.enterText) << c.name;
        EXPECT_EQ(level.players, c.players) << c.name;
        EXPECT_EQ(level.error.substr(0, c.error.size()), c.error) << c.name;
        EXPECT_EQ(level.error.empty(), c.error.empty()) << c.name << ": " << level.error;
    }
}

TEST(LevelInfo, SkipsTheStateFrameOffset) {
    MapPackage map(69);
    map.LevelInfo([](PropertyList& p) { p.String("Title", "T"); }, 5);
    EXPECT_EQ(Read(map.b).title, "T");
}

struct ShotCase {
    const char* name;
    std::function<std::int32_t(MapPackage&)> screenshot;  // the reference to store
    std::vector<int> expected;
};

TEST(LevelInfo, DecodesScreenshots) {
    const ShotCase cases[] = {
        {"texture", [](MapPackage& m) { return m.Solid(10); }, {10}},
        {"sequence of distinct textures",
         [](MapPackage& m) {
             const std::int32_t a = m.Solid(10), b = m.Solid(20);
             return m.Sequence({a, b, a, m.Palette({{1, 1, 1, 1}})});
         },
         {10, 20}},
        {"other class",
         [](MapPackage& m) {
             return m.Palette({{1, 1, 1, 1}});
         },
         {}},
        {"no reference", [](MapPackage&) { return 0; }, {}},
        {"texture that fails", [](MapPackage& m) { return m.Solid(10, 1); }, {}},
        {"sequence with a failing texture",
         [](MapPackage& m) {
             return m.Sequence({m.Solid(10), m.Solid(20, 1)});
         },
         {}},
    };
    for (const auto& c : cases) {
        MapPackage map(128);
        const std::int32_t shot = c.screenshot(map);
        map.LevelInfo(
            [&](PropertyList& p) { p.Str("Title", "T").Object("Screenshot", shot).Str("Author", "A"); });
        const Level level = Read(map.b);
        EXPECT_EQ(level.error, "") << c.name;
        EXPECT_EQ(level.shots, c.expected) << c.name;
        EXPECT_EQ(level.title + level.author, "TA") << c.name;
    }
}

// Each reference counts, also to a texture named before: the decoded
// pixels are shared.
TEST(LevelInfo, EveryScreenshotReferenceCounts) {
    MapPackage map(128);
    const std::int32_t a = map.Solid(10), b = map.Solid(20);
    const std::int32_t sequence = map.Sequence({b, a, b});
    map.LevelInfo([&](PropertyList& p) {
        p.Object("Screenshot", a).Object("Screenshot", a).Object("Screenshot", sequence).Str("Author", "A");
    });
    const std::string bytes = map.b.Build();
    CUnUtils package("map.ut2", readertest::Span(bytes));
    const CUnLevelInfo info(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                            package.GetImportTable());
    ASSERT_EQ(info.GetScreenshotCount(), 4);
    EXPECT_EQ(&info.GetScreenshot(0), &info.GetScreenshot(1));
    EXPECT_EQ(&info.GetScreenshot(0), &info.GetScreenshot(3));
    EXPECT_EQ(info.GetScreenshot(2).GetPixmap().FetchPixel(0, 0).red, 20);
}

TEST(MaterialSequence, ReadsItemsInFileOrder) {
    MapPackage map(128);
    const std::int32_t sequence = map.Sequence({3, -2, 7});
    const std::string bytes = map.b.Build();
    CUnUtils package("map.ut2", readertest::Span(bytes));
    readertest::SeekToExport(package, sequence);
    const CUnMaterialSequence read(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                                   package.GetImportTable());
    ASSERT_EQ(read.GetItems().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read.GetItems()[i].material, i == 0 ? 3 : i == 1 ? -2 : 7);
        EXPECT_EQ(read.GetItems()[i].time, 0.5f * float(i));
        EXPECT_EQ(read.GetItems()[i].action, i);
    }
}

TEST(LevelInfo, MissingFromATexturePackage) {
    TexturePackage package;
    package.Texture([](PropertyList& p) { p.Byte("Format", 5); }, Mipmap(128, "abcd", 1, 1));
    EXPECT_EQ(Read(package.b).error,
              "CUnLevelInfo::CUnLevelInfo : CUnLevelInfo::SetFileReader : map.ut2 : Missing level info");
}

}  // namespace

namespace {

TEST(ScreenshotsCommand, WritesEachScreenshot) {
    MapPackage map(128);
    const std::int32_t shots = map.Sequence({map.Solid(10), map.Solid(20)});
    map.LevelInfo([&](PropertyList& p) { p.Object("Screenshot", shots); });
    TempDir dir;
    map.b.WriteTo(dir / "map.ut2");
    const std::string cli = ShellQuote(CliPath().string());
    const std::string out = " --out " + ShellQuote((dir / "out").string());

    const CommandResult result =
        RunCommand(cli + " screenshots " + ShellQuote((dir / "map.ut2").string()) + out);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "SHOT-0.png 1x1\nSHOT-1.png 1x1\n");
    EXPECT_EQ(ReadFile(dir / "out" / "SHOT-1.png").substr(1, 3), "PNG");

    TexturePackage textures;
    textures.b.WriteTo(dir / "tex.utx");
    const CommandResult none =
        RunCommand(cli + " screenshots " + ShellQuote((dir / "tex.utx").string()) + out);
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("Missing level info"), std::string::npos) << none.err;
}

}  // namespace

namespace {

TEST(InfoCommand, ShowsTheLevelOfMapsOnly) {
    MapPackage map(128);
    map.LevelInfo([&](PropertyList& p) {
        p.Str("Author", "Ann")
            .Str("Title", "Hall")
            .Int("IdealPlayerCountMin", 2)
            .Int("IdealPlayerCountMax", 6);
    });
    TempDir dir;
    map.b.WriteTo(dir / "map.ut2");
    TexturePackage textures;
    textures.b.WriteTo(dir / "tex.utx");
    const std::string command = ShellQuote(CliPath().string()) + " info ";

    const CommandResult text = RunCommand(command + ShellQuote((dir / "map.ut2").string()));
    EXPECT_EQ(text.exitCode, 0) << text.err;
    const std::size_t at = text.out.find("Level\n");
    ASSERT_NE(at, std::string::npos) << text.out;
    EXPECT_EQ(
        text.out.substr(at),
        "Level\n  Author: Ann\n  Title: Hall\n  Ideal Players: 2 - 6\n  Enter Text:\n  Screenshots: 0\n");

    const CommandResult json = RunCommand(command + "--json " + ShellQuote((dir / "map.ut2").string()) + " " +
                                          ShellQuote((dir / "tex.utx").string()));
    EXPECT_EQ(json.exitCode, 0) << json.err;
    ExpectDocumentedKeys("info", nlohmann::json::parse(json.out));
    const nlohmann::json documents = nlohmann::json::parse(json.out)["files"];
    EXPECT_EQ(documents[0]["level"], nlohmann::json({{"author", "Ann"},
                                                     {"title", "Hall"},
                                                     {"idealPlayers", "2 - 6"},
                                                     {"enterText", ""},
                                                     {"screenshots", 0}}));
    EXPECT_TRUE(documents[1]["level"].is_null());
    EXPECT_EQ(RunCommand(command + ShellQuote((dir / "tex.utx").string())).out.find("Level\n"),
              std::string::npos);
}

}  // namespace

// A map whose screenshot sequence names many large textures that share one
// stretch of data: each texture's header stands inside the one before's
// texels. Decoding stops at a pixel budget in proportion to the file.
TEST(LevelInfo, ScreenshotsSharingTheirDataStayWithinThePixelBudget) {
    MapPackage map(128);
    constexpr std::uint32_t kSide = 512, kCount = 200, kSpacing = 64;
    constexpr std::uint32_t kData = kSide * kSide / 2;  // DXT1
    const std::string header = PropertyList(map.b).Byte("Format", 3).Int("USize", kSide).Int("VSize", kSide).End() +
                               std::string(1, '\x01') + Le32(0) + CompactIndex(kData);
    ASSERT_LE(header.size(), kSpacing);
    std::string blob(kCount * kSpacing + header.size() + kData + 16, '\0');
    for (std::uint32_t i = 0; i < kCount; ++i) {
        blob.replace(i * kSpacing, header.size(), header);
        blob.replace(i * kSpacing + header.size() + kData, 10, Le32(kSide) + Le32(kSide) + "\x05\x05");
    }
    std::int32_t blobAt = 0;
    ExportSpec data = ExportSpec::Of(map.engine, "Blob");
    data.dataAt = [&](std::uint32_t offset) {
        blobAt = static_cast<std::int32_t>(offset);
        return blob;
    };
    map.b.Export(data);
    std::vector<std::int32_t> textures;
    for (std::uint32_t i = 0; i < kCount; ++i) {
        ExportSpec texture = ExportSpec::Of(map.textureClass, "Shot" + std::to_string(i));
        texture.serialSize = static_cast<std::int32_t>(kData);
        texture.serialOffsetAt = [&, i] { return blobAt + static_cast<std::int32_t>(i * kSpacing); };
        textures.push_back(map.b.Export(texture));
    }
    const std::int32_t shots = map.Sequence(textures);
    map.LevelInfo([&](PropertyList& p) { p.Str("Title", "Shared").Object("Screenshot", shots); });
    const std::string bytes = map.b.Build();

    CUnUtils package("map.ut2", readertest::Span(bytes));
    const CUnLevelInfo info(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                            package.GetImportTable());
    EXPECT_EQ(info.GetTitle(), "Shared");
    ASSERT_GT(info.GetScreenshotCount(), 0);
    EXPECT_EQ(info.GetScreenshot(0).GetPixmap().GetWidth(), kSide);
    const std::uint64_t budget = CUnLevelInfo::kScreenshotPixelFloor + 2 * bytes.size();
    EXPECT_LE(static_cast<std::uint64_t>(info.GetScreenshotCount() - 1) * kSide * kSide, budget);
    EXPECT_LT(info.GetScreenshotCount(), kCount);

    // Nothing is decoded where no picture is wanted.
    const CUnLevelInfo texts(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                             package.GetImportTable(), CUnLevelInfo::EScreenshots::kSkip);
    EXPECT_EQ(texts.GetTitle(), "Shared");
    EXPECT_EQ(texts.GetScreenshotCount(), 0);
}

// A sequence of many distinct textures (once a fuzz seed that showed a
// reader comparing each item with all before it): every one is a screenshot.
TEST(LevelInfo, LongSequenceOfDistinctTextures) {
    MapPackage map(128);
    std::vector<std::int32_t> shots;
    for (int i = 0; i < 5000; ++i) shots.push_back(map.Solid(static_cast<std::uint8_t>(i)));
    const std::int32_t sequence = map.Sequence(shots);
    map.LevelInfo([&](PropertyList& p) { p.Str("Title", "Long").Object("Screenshot", sequence); });
    const Level level = Read(map.b);
    EXPECT_EQ(level.error, "");
    ASSERT_EQ(level.shots.size(), 5000u);
    EXPECT_EQ(level.shots[4999], 4999 % 256);
}
