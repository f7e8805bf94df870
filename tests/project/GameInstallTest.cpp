// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Game folders recognised by their ini, with the ini's search paths; and the
// games' stock data as the program installs it.
#include <gtest/gtest.h>

#include "PackageBuilder.h"
#include "TestSupport.h"
#include "foundation/Sha1.h"
#include "project/GameInstall.h"
#include "project/GameStock.h"
#include "project/McDoc.h"

using namespace testsupport;

namespace {

// Checks how a game folder is recognised and how the lists of a game's own files answer questions
// about a mod's files. The install tests write an ini into a temporary folder and compare the
// game, suffixes and folders read from it; one more test takes the game folder through a saved
// project. The stock tests load lists from a folder, first small ones written here and then those
// in the source tree, and ask the table of one game about names and files.
TEST(GameInstall, RecognisesGameAndServerFoldersByTheirIni) {
    struct Case {
        const char* name;
        const char* ini;       // relative to the temporary folder; nullptr: none
        const char* contents;  // of the ini
        const char* given;     // the folder given, relative
        EGame game;
        std::vector<std::string> extensions;
        std::vector<std::string> folders;  // relative
    };
    const Case cases[] = {
        {"a native UT99 user folder, search paths of its ini",
         ".utpg/System/UnrealTournament.ini",
         "[Engine.Engine]\nGameRenderDevice=x\n[Core.System]\nSavePath=../Save\nPaths=../System/*.u\r\n"
         "Paths=../Maps/*.unr\nPaths=..\\Textures\\*.utx\npaths = ../Music/*.umx\n[Other]\nPaths=../X/*.x\n",
         ".utpg",
         EGame::UT99,
         {".u", ".unr", ".utx", ".umx"},
         {".utpg/System", ".utpg/Maps", ".utpg/Textures", ".utpg/Music"}},
        {"a server folder, given as its System folder; ini without paths, the usual ones",
         "srv/system/UT2004.ini",
         "[URL]\nPort=7777\n",
         "srv/system",
         EGame::UT2004,
         {".u", ".ut2", ".utx", ".uax", ".umx", ".usx", ".ukx", ".uvx"},
         {"srv/System", "srv/Maps", "srv/Textures", "srv/Sounds", "srv/Music", "srv/StaticMeshes",
          "srv/Animations", "srv/Saves"}},
        {"Unreal", "u/System/Unreal.ini", "", "u", EGame::Unreal, {".u", ".unr", ".utx", ".uax", ".umx"}, {}},
        {"no ini: no game folder", nullptr, "", "empty", EGame::Unknown, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that no ini of an earlier case can be found.
        TempDir dir;
        // The System folder exists even for the case without an ini, so it is the missing ini that
        // makes the result empty.
        fs::create_directories(dir.Path() / "empty/System");
        if (c.ini) WriteFile(dir.Path() / c.ini, c.contents);
        const std::optional<SGameInstall> install = ReadGameInstall((dir.Path() / c.given).string());
        if (c.game == EGame::Unknown) {
            EXPECT_FALSE(install);
            continue;
        }
        ASSERT_TRUE(install);
        EXPECT_EQ(install->game, c.game);
        EXPECT_EQ(install->PackageExtensions(), c.extensions);
        // An empty list means the case does not check folders, not that none are expected.
        if (c.folders.empty()) continue;
        std::vector<std::string> folders;
        for (const std::string& folder : install->Folders())
            folders.push_back(fs::path(folder).lexically_relative(dir.Path()).string());
        EXPECT_EQ(folders, c.folders);
    }
}

TEST(GameInstall, TheProjectKeepsItsGameFolder) {
    TempDir dir;
    CMcDoc doc;
    doc.SaveProject((dir / "none.mcp").string());
    EXPECT_EQ(ReadFile(dir / "none.mcp").find("GameFolder"), std::string::npos);
    doc.SetGameFolder("/games/ut");
    EXPECT_TRUE(doc.IsModified());
    doc.SaveProject((dir / "ut.mcp").string());
    // A second document, so the folder can only have come from the project file.
    CMcDoc loaded;
    loaded.LoadProject((dir / "ut.mcp").string());
    EXPECT_EQ(loaded.GetGameFolder(), "/games/ut");
    // A project without one keeps the folder the document has.
    loaded.LoadProject((dir / "none.mcp").string());
    EXPECT_EQ(loaded.GetGameFolder(), "/games/ut");
}

TEST(GameStock, TellsTheGamesOwnFilesAndChangedCopies) {
    TempDir dir;
    // The .txt file lists bare package names; the .tsv file lists paths with optional details.
    // Both are named after the game and together fill one table.
    WriteFile(dir.Path() / "ut99.txt", "botpack\nunrealshare\n");
    const std::string text = "readme of the game\n";
    CSha1 sha;
    sha.Update(text);
    // ReadMe.txt gets its true size, 19 bytes, and hash. The row of Botpack.u has neither these
    // nor a GUID, so it proves the name but not the contents.
    WriteFile(dir.Path() / "ut99.tsv",
              "# comment\npath\tsize\tsha1\tpackageVersion\tlicensee\tguid\n"
              "Maps/CTF-Face.unr\t10\t\t68\t0\t00112233445566778899AABBCCDDEEFF\n"
              "Help/ReadMe.txt\t19\t" +
                  sha.HexDigest() +
                  "\t\t\t\n"
                  "System/License.int\t384\t\t\t\t\n"
                  "System/Botpack.u\t\t\t\t\t\n");
    const CStockData data = CStockData::Load(dir.Path().string());
    const CGameStock& ut = data.Of(EGame::UT99);
    EXPECT_TRUE(ut.HasPackage("BotPack"));
    EXPECT_TRUE(ut.HasPackage("ctf-face"));
    EXPECT_TRUE(ut.HasFile("CTF-Face.unr"));
    EXPECT_FALSE(ut.HasPackage("MyMod"));
    // A listed file that is no package names no package: an author's
    // LICENSE or README.md is not the game's License.int or ReadMe.txt.
    EXPECT_TRUE(ut.HasFile("License.int"));
    for (const char* name : {"LICENSE", "README.md", "License.u"}) EXPECT_FALSE(ut.HasFile(name)) << name;
    EXPECT_FALSE(ut.HasPackage("License"));
    // No list for this game was written to the folder, so its table is empty and loading still
    // works.
    EXPECT_TRUE(data.Of(EGame::UT2004).Empty());
    EXPECT_EQ(data.GamesOf("botpack"), std::vector<EGame>{EGame::UT99});

    WriteFile(dir.Path() / "a/ReadMe.txt", text);
    WriteFile(dir.Path() / "b/readme.TXT", "changed\n");
    WriteFile(dir.Path() / "c/Botpack.u", "x");
    WriteFile(dir.Path() / "c/Mine.u", "x");
    // The four files cover the four answers: equal contents, a listed name with other contents (8
    // bytes instead of 19), a listed name with nothing to compare, and a name not listed. Letter
    // case in the file name does not matter.
    EXPECT_EQ(ut.Match((dir.Path() / "a/ReadMe.txt").string(), ""), EStockMatch::Same);
    EXPECT_EQ(ut.Match((dir.Path() / "b/readme.TXT").string(), ""), EStockMatch::Other);
    EXPECT_EQ(ut.Match((dir.Path() / "c/Botpack.u").string(), "AB"), EStockMatch::Unknown);
    EXPECT_EQ(ut.Match((dir.Path() / "c/Mine.u").string(), ""), EStockMatch::NotStock);
    // A package by its GUID: a server's stripped copy is the same version.
    EXPECT_EQ(ut.Match("/x/CTF-Face.unr", "00112233445566778899aabbccddeeff"), EStockMatch::Same);
    EXPECT_EQ(ut.Match("/x/CTF-Face.unr", "FF112233445566778899AABBCCDDEEFF"), EStockMatch::Other);
}

TEST(GameStock, TheProgramsDataKnowsEachGame) {
    // Reads the lists in the source tree, so an edit of that data can fail this test without any
    // change of code.
    const CStockData data = CStockData::Load((SourceDir() / "data" / "stock").string());
    for (EGame game : kGames) EXPECT_FALSE(data.Of(game).Empty()) << GameKey(game);
    // The maps too, not only the packages.
    EXPECT_TRUE(data.Of(EGame::UT99).HasFile("CTF-Face.unr"));
    EXPECT_TRUE(data.Of(EGame::UT2004).HasFile("CTF-Magma.ut2"));
    EXPECT_TRUE(data.Of(EGame::Unreal).HasPackage("Chizra1"));
    // The same name is found for Unreal above, which shows that the games' tables stay separate.
    EXPECT_FALSE(data.Of(EGame::UT99).HasPackage("Chizra1"));
}

}  // namespace
