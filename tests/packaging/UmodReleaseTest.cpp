// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include "ReleaseTestKit.h"
#include "UmodReader.h"
#include "foundation/Text.h"
#include "packaging/UmodRelease.h"

using releasetest::AddInput;
using releasetest::MapBytes;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::UmodFile;

namespace {

bool HasLine(const std::string& text, const std::string& line) {
    return ("\r\n" + text).find("\r\n" + line + "\r\n") != std::string::npos;
}

class UmodReleaseTest : public ::testing::Test {
protected:
    UmodReleaseTest() {
        releasetest::AddStandardTypes(doc);
        doc.SetUmodProductName("Foo");
        doc.SetUmodProductVer(100);
        doc.SetUmodUtVer(436);
        doc.SetUmodUt2k3Ver(2225);
    }
    void AddMap(const std::string& name, const std::string& title = "") {
        AddInput(doc, dir / name, MapBytes(title, ""));
    }
    // Writes the package and reads it back out of its container.
    std::vector<UmodFile> WriteAndRead(const std::string& archive, int container,
                                       std::string* zipEntry = nullptr) {
        doc.SetArchiveFile((dir / archive).string());
        doc.SetUmodArchive(container);
        const SMcReleaseResult result = WriteUmod(doc);
        EXPECT_TRUE(result.Ok()) << (result.error ? result.error->GetMessage() : "");
        std::string bytes = ReadFile(dir / archive);
        if (container == 0) {
            const auto entries = releasetest::ReadZip(bytes);
            EXPECT_EQ(entries.size(), 1u);
            if (entries.empty()) return {};
            if (zipEntry) *zipEntry = entries[0].name;
            bytes = entries[0].data;
        } else if (container == 1) {
            bytes = releasetest::Gunzip(bytes);
        }
        std::string problem;
        auto files = testsupport::ReadUmod(bytes, &problem);
        EXPECT_EQ(problem, "") << archive;
        return files;
    }
    // What the games' installer does with a package: look up
    // "System\Manifest.ini", then each Src= value of it with a leading "..\"
    // removed, comparing names as text ignoring case (not separators).
    // Returns the values it does not find.
    static std::vector<std::string> MissedByInstaller(const std::vector<UmodFile>& files) {
        auto find = [&](std::string name) -> const UmodFile* {
            if (name.starts_with("..\\")) name.erase(0, 3);
            for (const UmodFile& f : files)
                if (StrEqualNoCase(f.name, name)) return &f;
            return nullptr;
        };
        const UmodFile* manifest = find("System\\Manifest.ini");
        if (!manifest) return {"System\\Manifest.ini"};
        std::vector<std::string> missed;
        for (std::size_t at = manifest->data.find("Src="); at != std::string::npos;
             at = manifest->data.find("Src=", at + 4)) {
            const std::size_t end = manifest->data.find_first_of(",)", at);
            const std::string src = manifest->data.substr(at + 4, end - at - 4);
            if (!find(src)) missed.push_back(src);
        }
        return missed;
    }
    static const UmodFile* Find(const std::vector<UmodFile>& files, const std::string& name) {
        for (const UmodFile& f : files)
            if (f.name == name) return &f;
        return nullptr;
    }

    TempDir dir;
    CMcDoc doc;
};

}  // namespace

TEST_F(UmodReleaseTest, PackagesEveryInputWithManifestsInEachContainer) {
    AddMap("DM-Foo.unr");
    AddInput(doc, dir / "Unticked.utx", std::string(5000, 't'));
    doc.SetInputSelect((dir / "Unticked.utx").string(), false);
    const std::string mapSize = std::to_string(std::filesystem::file_size(dir / "DM-Foo.unr"));
    const struct {
        std::string archive;
        int container;
        std::string archiveLine;
        std::string zipEntry;
    } cases[] = {
        {"Foo.umod.zip", 0, "Archive=Foo.umod", "Foo.umod"},
        {"Foo.UMOD.ZIP", 0, "Archive=Foo.UMOD.ZIP", "Foo.UMOD"},
        {"Foo.umod.gz", 1, "Archive=Foo.umod", ""},
        {"Foo.umod", 2, "Archive=Foo.umod", ""},
    };
    for (const auto& c : cases) {
        std::string zipEntry;
        const auto files = WriteAndRead(c.archive, c.container, &zipEntry);
        ASSERT_EQ(files.size(), 4u) << c.archive;
        EXPECT_EQ(files[0].name, "System\\Manifest.ini");
        EXPECT_EQ(files[1].name, "System\\Manifest.int");
        EXPECT_EQ(files[2].name, "Maps\\DM-Foo.unr");
        EXPECT_EQ(files[3].name, "Textures\\Unticked.utx");
        EXPECT_EQ(files[0].flags, 3u);
        EXPECT_EQ(files[1].flags, 3u);
        EXPECT_EQ(files[2].flags, 0u);
        EXPECT_EQ(zipEntry, c.zipEntry);
        const std::string& ini = files[0].data;
        EXPECT_TRUE(HasLine(ini, c.archiveLine)) << ini;
        EXPECT_TRUE(HasLine(ini, "Product=UnrealTournament"));
        EXPECT_TRUE(HasLine(ini, "Version=436"));
        EXPECT_TRUE(HasLine(ini, "File=(Src=Maps\\DM-Foo.unr,Size=" + mapSize + ")")) << ini;
        EXPECT_TRUE(HasLine(ini, "File=(Src=Textures\\Unticked.utx,Size=5000)"));
        EXPECT_TRUE(HasLine(ini, "Copy=(Src=System\\Manifest.ini,Master=System\\Manifest.ini,Size=" +
                                     std::to_string(ini.size()) + ",Flags=3)"));
        EXPECT_TRUE(HasLine(ini, "Copy=(Src=System\\Manifest.int,Master=System\\Manifest.int,Size=" +
                                     std::to_string(files[1].data.size()) + ",Flags=3)"));
        EXPECT_EQ(MissedByInstaller(files), std::vector<std::string>{}) << c.archive;
    }
}

// Target directories written either way, or none, and the readme: the
// installer finds every file, and no name begins with a separator.
TEST_F(UmodReleaseTest, TheInstallerFindsEveryFile) {
    releasetest::AddType(doc, "Root", ".ini", "");
    releasetest::AddType(doc, "Deep", ".int", "System/Sub\\Deeper");
    AddMap("DM-Foo.unr");
    AddInput(doc, dir / "Top.ini", "top");
    AddInput(doc, dir / "Deep.int", "deep");
    doc.SetReadmeText("Hello\n");
    const auto files = WriteAndRead("names.umod", 2);
    std::vector<std::string> names;
    for (const UmodFile& f : files) names.push_back(f.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"System\\Manifest.ini", "System\\Manifest.int", "Maps\\DM-Foo.unr",
                                        "Top.ini", "System\\Sub\\Deeper\\Deep.int", "Help\\DM-Foo.txt"}));
    EXPECT_EQ(MissedByInstaller(files), std::vector<std::string>{});
    EXPECT_TRUE(HasLine(files[1].data, "ReadMe=Help/DM-Foo.txt"));  // Manifest.int keeps its texts
}

TEST_F(UmodReleaseTest, TheMapsExtensionChoosesTheGame) {
    const struct {
        std::string map;  // "" for a project without a map
        bool ut2003;
    } cases[] = {{"DM-Foo.ut2", true}, {"DM-Foo.UT2", true}, {"DM-Foo.unr", false}, {"", false}};
    for (const auto& c : cases) {
        CMcDoc d;
        releasetest::AddStandardTypes(d);
        d.SetUmodType(c.ut2003 ? 1 : 2);  // the type setting plays no part
        d.SetUmodUtVer(436);
        d.SetUmodUt2k3Ver(2225);
        if (!c.map.empty()) AddInput(d, dir / c.map, MapBytes("", ""));
        const std::string manifestInt = MakeManifestInt(d);
        const std::string manifestIni = MakeManifestIni(d, manifestInt);
        EXPECT_EQ(HasLine(manifestIni, "Product=UT2003"), c.ut2003) << c.map;
        EXPECT_EQ(HasLine(manifestIni, "Version=2225"), c.ut2003) << c.map;
        EXPECT_EQ(HasLine(manifestIni, "Product=UnrealTournament"), !c.ut2003) << c.map;
        EXPECT_EQ(HasLine(manifestInt, "LocalProduct=Unreal Tournament 2003"), c.ut2003) << c.map;
        EXPECT_EQ(HasLine(manifestInt, "Logo=Help/InstallerLogo.bmp"), c.ut2003) << c.map;
        EXPECT_EQ(HasLine(manifestInt, "Logo=Help/UnrealTournamentSetupLogo.bmp"), !c.ut2003) << c.map;
    }
}

TEST_F(UmodReleaseTest, ManifestIniStatesItsOwnSizeAcrossDigitBoundaries) {
    AddMap("DM-Foo.unr");
    for (std::size_t length = 0; length < 1100; ++length) {
        doc.SetUmodProductName(std::string(length, 'p'));
        const std::string ini = MakeManifestIni(doc, MakeManifestInt(doc));
        ASSERT_TRUE(HasLine(ini, "Copy=(Src=System\\Manifest.ini,Master=System\\Manifest.ini,Size=" +
                                     std::to_string(ini.size()) + ",Flags=3)"))
            << length;
    }
}

TEST_F(UmodReleaseTest, ReadmeNamingDecidesTheManifestLinesNotThePacking) {
    AddMap("DM-Foo.unr");
    const struct {
        int naming;
        std::string text;
        const char* packed;  // readme item, or nullptr
        bool listed;         // in Manifest.ini
        bool readmeLine;     // "ReadMe=" in Manifest.int
    } cases[] = {
        {1, "Hello\n", "Help\\DM-Foo.txt", false, false},
        {0, "", nullptr, false, true},
        {0, "Hello\n", "Help\\DM-Foo.txt", true, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        doc.SetReadmeNaming(c.naming);
        doc.SetReadmeText(c.text);
        const auto files = WriteAndRead("r" + std::to_string(round++) + ".umod", 2);
        ASSERT_GE(files.size(), 3u);
        const UmodFile* readme = Find(files, "Help\\DM-Foo.txt");
        EXPECT_EQ(readme != nullptr, c.packed != nullptr) << c.naming << c.text;
        if (readme) {
            EXPECT_EQ(readme->data, "Hello\r\n");
        }
        EXPECT_EQ(HasLine(files[0].data, "File=(Src=Help\\DM-Foo.txt,Size=7)"), c.listed)
            << c.naming << c.text;
        EXPECT_EQ(HasLine(files[1].data, "ReadMe=Help/DM-Foo.txt"), c.readmeLine) << c.naming << c.text;
    }
}

TEST_F(UmodReleaseTest, ReadmeOfAModWithoutAMapHasAName) {
    AddInput(doc, dir / "System/Mutator.u", "not read");
    doc.SetReadmeNaming(0);
    doc.SetReadmeText("Hello\n");
    const auto files = WriteAndRead("mod.umod", 2);
    std::vector<std::string> names;
    for (const UmodFile& f : files) names.push_back(f.name);
    EXPECT_NE(Find(files, "Help\\Readme.txt"), nullptr) << ::testing::PrintToString(names);
}

TEST_F(UmodReleaseTest, DefaultsComeFromTheMap) {
    const struct {
        std::string title;
        std::string product;  // preset
        int version;          // preset
        std::string expectedProduct;
        int expectedVersion;
        std::string setup, autoplay;
    } cases[] = {
        {"", "", 0, "DM-Foo", 100, "DM-Foo - Setup", "DM-Foo - Options"},
        {"Foo Arena", "", 0, "Foo Arena", 100, "Foo Arena - Setup", "Foo Arena - Options"},
        {"Foo Arena", "Mine", 7, "Mine", 7, "Mine - Setup", "Mine - Options"},
    };
    for (const auto& c : cases) {
        CMcDoc d;
        releasetest::AddStandardTypes(d);
        AddInput(d, dir / "DM-Foo.unr", MapBytes(c.title, ""));
        d.SetUmodProductName(c.product);
        d.SetUmodProductVer(c.version);
        d.SetModified(false);
        SetUmodDefaults(d);
        EXPECT_EQ(d.GetUmodProductName(), c.expectedProduct);
        EXPECT_EQ(d.GetUmodProductVer(), c.expectedVersion);
        EXPECT_EQ(d.GetUmodSetupTitle(), c.setup);
        EXPECT_EQ(d.GetUmodAutopTitle(), c.autoplay);
        EXPECT_FALSE(d.IsModified());
    }
    CMcDoc noMap;
    SetUmodDefaults(noMap);
    EXPECT_EQ(noMap.GetUmodProductName(), "");
    EXPECT_EQ(noMap.GetUmodSetupTitle(), "");
    EXPECT_EQ(noMap.GetUmodProductVer(), 100);
}

// The installer reads its manifests as 8-bit Windows-1252 text: project
// texts (UTF-8) are written in that code page, and a text it cannot hold is
// an error that names its setting.
TEST_F(UmodReleaseTest, ManifestsAreWindows1252) {
    AddMap("DM-Foo.unr", "Caf\xE9 \x80");  // a map title stored as Windows-1252
    doc.SetUmodProductName("");
    SetUmodDefaults(doc);
    EXPECT_EQ(doc.GetUmodProductName(), "Caf\xC3\xA9 \xE2\x82\xAC");  // UTF-8 in the project
    doc.SetReadmeName("Zo\xC3\xAB");
    const std::vector<UmodFile> files = WriteAndRead("Foo.umod", 2);
    const UmodFile* manifest = Find(files, "System\\Manifest.int");
    ASSERT_NE(manifest, nullptr);
    EXPECT_TRUE(HasLine(manifest->data, "LocalProduct=Caf\xE9 \x80")) << manifest->data;
    EXPECT_TRUE(HasLine(manifest->data, "Developer=Zo\xEB")) << manifest->data;

    const struct {
        void (CMcDoc::*set)(std::string_view);
        const char* setting;
    } cases[] = {
        {&CMcDoc::SetReadmeName, "ReadmeTemplate.Name"},
        {&CMcDoc::SetUmodSetupTitle, "UmodSettings.UmodSetupTitle"},
        {&CMcDoc::SetUmodProductName, "UmodSettings.UmodProductName"},
    };
    doc.SetArchiveFile((dir / "Bad.umod").string());
    for (const auto& c : cases) {
        (doc.*c.set)("Dvo\xC5\x99\xC3\xA1k");
        const SMcReleaseResult result = WriteUmod(doc);
        (doc.*c.set)("Fine");
        ASSERT_FALSE(result.Ok()) << c.setting;
        EXPECT_NE(std::string_view(result.error->GetMessage()).find(c.setting), std::string::npos)
            << result.error->GetMessage();
        EXPECT_NE(std::string_view(result.error->GetMessage()).find("\"\xC5\x99\""), std::string::npos)
            << result.error->GetMessage();
        EXPECT_FALSE(std::filesystem::exists(dir / "Bad.umod"));
    }
}

TEST(UmodNames, ArchiveSuffixesAreMatchedCaseSensitively) {
    const std::pair<std::string, std::string> cases[] = {
        {"Foo.umod.zip", "Foo.umod"},
        {"Foo.umod.gz", "Foo.umod"},
        {"Foo.ut2mod.zip", "Foo.ut2mod"},
        {"Foo.ut2mod.gz", "Foo.ut2mod"},
        {"Foo.UMOD.ZIP", "Foo.UMOD.ZIP"},
        {"Foo.umod", "Foo.umod"},
        {"Foo.umod.zip.bak", "Foo.umod.zip.bak"},
    };
    for (const auto& [archive, expected] : cases) EXPECT_EQ(UmodArchiveName(archive), expected);
}
