// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The document's value holders, string lists, setters and start-up defaults.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>

#include "TestSupport.h"
#include "foundation/Text.h"
#include "project/McDoc.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
namespace fs = std::filesystem;

// Checks the values a document is made of, then the document as a whole, by comparing getters
// after setters, list calls, Reset and loads. Tests that need files write them into a TempDir and
// load them through LoadProject or LoadDefaults; the start-up tests also point WINEPREFIX into
// that folder, so no real Wine prefix is read. Most expectations concern two rules that run
// through the document: list lookups ignore case while the stored spelling stays, and the modified
// flag follows edits but is clear after Reset or LoadDefaults.
TEST(ProjectValues, MemoKeepsLineEndsAsLf) {
    // A run counts as one line end as long as it reads CR LF, LF CR or CR LF CR. So "\r\n\r" gives
    // one LF, while "\r\r\n" gives two: the first CR stands alone and the CR LF after it is a
    // second line end.
    const std::pair<const char*, const char*> cases[] = {
        {"a\r\nb", "a\nb"},   {"a\n\rb", "a\nb"},     {"a\rb", "a\nb"},
        {"a\r\n\rb", "a\nb"}, {"a\r\r\nb", "a\n\nb"}, {"a\n\nb\n", "a\n\nb\n"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CMcMemo(in).Get(), out) << in;
}

// The folder keeps its final slash and the extension its dot, so folder, base and extension joined
// give the path back without adding separators.
TEST(ProjectValues, FileSplitsItsPath) {
    CMcFile file("/games/ut/Maps/DM-X.unr");
    EXPECT_EQ(file.GetDir(), "/games/ut/Maps/");
    EXPECT_EQ(file.GetBase(), "DM-X");
    EXPECT_EQ(file.GetExt(), ".unr");
    EXPECT_EQ(file.GetNameExt(), "DM-X.unr");
    file.Set("");
    // The joined text is empty only if all four parts are, so one comparison shows that Set("")
    // leaves nothing of the old path.
    EXPECT_EQ(file.GetDir() + file.GetBase() + file.GetExt() + file.GetPath(), "");
}

// The check mark is no part of equality. The case-blind matching of paths and deny entries
// therefore belongs to the document's list calls, not to this operator.
TEST(ProjectValues, StringsCompareTextOnlyAndCaseSensitively) {
    CMcString a("Maps", true);
    EXPECT_EQ(a, CMcString("Maps", false));
    EXPECT_FALSE(a == CMcString("maps"));
    EXPECT_TRUE(CMcString() == "");
}

TEST(ProjectDoc, SearchPathList) {
    CMcDoc doc;
    doc.AddPath("/Games/A");
    doc.AddPath("/games/a");  // already there, ignoring case
    doc.AddPath("/B");
    doc.AddPath("/C");
    ASSERT_EQ(doc.GetPaths().size(), 3u);
    // AddPath leaves a new entry unselected; selecting it is a separate call.
    EXPECT_FALSE(doc.GetPathSelect("/games/A"));
    doc.SetPathSelect("/GAMES/A", true);
    EXPECT_TRUE(doc.GetPathSelect("/games/a"));
    EXPECT_TRUE(doc.HasPath("/b"));

    // Adding and selecting have set the flag. It is cleared here so that the four calls below,
    // none of which can change the list, show that they leave it alone.
    doc.SetModified(false);
    doc.MovePathUp("/games/a");
    doc.MovePathDown("/c");
    doc.MovePathUp("/missing");
    doc.SetPathSelect("/b", false);  // no change
    EXPECT_FALSE(doc.IsModified());

    // The order goes from A, B, C to B, A, C, and the later move of /c makes it B, C, A.
    doc.MovePathDown("/games/a");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetPaths()[0].Get(), "/B");
    EXPECT_EQ(doc.GetPaths()[1].Get(), "/Games/A");
    doc.MovePathUp("/c");
    EXPECT_EQ(doc.GetPaths()[1].Get(), "/C");

    doc.RemovePath("/GAMES/A");
    EXPECT_FALSE(doc.HasPath("/Games/A"));
    // The argument is taken from the very entry being removed, so RemovePath must not depend on
    // that text after erasing it.
    doc.RemovePath(doc.GetPaths()[0].Get());  // the list's own text
    EXPECT_EQ(doc.GetPaths().size(), 1u);
}

TEST(ProjectDoc, RemovingAnEntryRemovesItsExactTwins) {
    // A loaded file may hold the same entry twice in different spellings.
    TempDir dir;
    // "Engine" differs from the "engine" added below only in case, so the load meets an entry the
    // document already has.
    WriteFile(dir / "p.mcp", "[DenyList]\nDeny=true,Engine\n");
    CMcDoc doc;
    doc.AddDeny("engine");
    doc.AddDeny("core");
    doc.LoadProject((dir / "p.mcp").string());
    // The mark comes from the file's line and is found under a third spelling.
    EXPECT_TRUE(doc.GetDenySelect("ENGINE"));
    doc.RemoveDeny("ENGINE");
    EXPECT_FALSE(doc.HasDeny("engine"));
    EXPECT_TRUE(doc.HasDeny("core"));
}

TEST(ProjectDoc, EverySetterMarksModified) {
    // The arguments are values a new document already holds, such as path mode 0. These setters
    // mark the document on every call, unlike SetPathSelect, which leaves the flag alone when
    // nothing changes. A new setter needs a line here to be covered.
    const std::vector<std::function<void(CMcDoc&)>> setters = {
        [](CMcDoc& d) { d.SetZipPathMode(0); },      [](CMcDoc& d) { d.SetZipCompressMode(0); },
        [](CMcDoc& d) { d.SetZipComment(""); },      [](CMcDoc& d) { d.SetGZipPathMode(0); },
        [](CMcDoc& d) { d.SetGZipCompressMode(0); }, [](CMcDoc& d) { d.SetGZipComment(""); },
        [](CMcDoc& d) { d.SetReadmeName(""); },      [](CMcDoc& d) { d.SetReadmeEmail(""); },
        [](CMcDoc& d) { d.SetReadmeWebsite(""); },   [](CMcDoc& d) { d.SetReadmeNaming(0); },
        [](CMcDoc& d) { d.SetReadmeFileName(""); },  [](CMcDoc& d) { d.SetReadmeHtml(false); },
        [](CMcDoc& d) { d.SetReadmeText(""); },      [](CMcDoc& d) { d.SetUmodProductName(""); },
        [](CMcDoc& d) { d.SetUmodProductVer(0); },   [](CMcDoc& d) { d.SetUmodSetupTitle(""); },
        [](CMcDoc& d) { d.SetUmodAutopTitle(""); },  [](CMcDoc& d) { d.SetUmodType(0); },
        [](CMcDoc& d) { d.SetUmodArchive(0); },      [](CMcDoc& d) { d.SetUmodUtVer(0); },
        [](CMcDoc& d) { d.SetUmodUt2k3Ver(0); },     [](CMcDoc& d) { d.SetArchiveFile(""); },
        [](CMcDoc& d) { d.SetProjectFile(""); },
        [](CMcDoc& d) { d.SetRedirectSource(0); },   [](CMcDoc& d) { d.SetRedirectFolder(""); },
        [](CMcDoc& d) { d.SetRedirectFormat(0); },   [](CMcDoc& d) { d.SetRedirectSignature(0); },
        [](CMcDoc& d) { d.SetRedirectServerFolder(""); }, [](CMcDoc& d) { d.SetRedirectPrune(false); },
    };
    for (std::size_t i = 0; i < setters.size(); ++i) {
        // A fresh document for each setter, since the flag set by one would hide that the next
        // fails to set it.
        CMcDoc doc;
        setters[i](doc);
        EXPECT_TRUE(doc.IsModified()) << "setter " << i;
    }
}

TEST(ProjectDoc, ResetRestoresTheDefaults) {
    CMcDoc doc;
    doc.AddPath("/x");
    doc.SetReadmeHtml(true);
    doc.SetUmodType(2);
    doc.SetRedirectServerFolder("/srv/ut");
    doc.SetRedirectPrune(true);
    doc.SetProjectFile("/p.mcp");
    // Locked twice, so that a Reset which released only one hold would leave a count of 1 and be
    // noticed.
    doc.LockProgress();
    doc.LockProgress();
    doc.SetProgressText("working");
    doc.SetFinished(true);
    doc.Reset();
    EXPECT_TRUE(doc.GetPaths().empty());
    EXPECT_FALSE(doc.GetReadmeHtml());
    EXPECT_EQ(doc.GetUmodType(), 0);
    EXPECT_EQ(doc.GetRedirectServerFolder(), "");
    EXPECT_FALSE(doc.GetRedirectPrune());
    EXPECT_TRUE(doc.GetProjectFile().IsEmpty());
    EXPECT_EQ(doc.GetProgressLock().GetHoldCount(), 0);
    EXPECT_EQ(doc.GetProgressText(), "");
    EXPECT_FALSE(doc.IsFinished());
    EXPECT_FALSE(doc.IsModified());
}

namespace {

// A Wine prefix and a folder holding an executable, for the start-up defaults.
class StartupDefaults : public ::testing::Test {
protected:
    void SetUp() override {
        const char* saved = std::getenv("WINEPREFIX");
        // Copied at once, because the setenv below may invalidate the pointer from getenv. An
        // empty optional records that the variable was unset, which differs from set but empty.
        saved_ = saved ? std::optional<std::string>(saved) : std::nullopt;
        ::setenv("WINEPREFIX", (dir_ / "prefix").c_str(), 1);
        fs::create_directories(dir_ / "prefix");
        fs::create_directories(dir_ / "bin");
        // Only the path is needed: the file itself is never created, just its folder.
        exe_ = (dir_ / "bin" / "modcrate").string();
    }
    // The environment belongs to the whole test process, so a prefix left behind would point later
    // tests at a deleted folder.
    void TearDown() override {
        if (saved_)
            ::setenv("WINEPREFIX", saved_->c_str(), 1);
        else
            ::unsetenv("WINEPREFIX");
    }
    std::string Prefix(const std::string& rest) { return (dir_ / "prefix").string() + rest; }

    TempDir dir_;
    std::string exe_;
    std::optional<std::string> saved_;
};

}  // namespace

TEST_F(StartupDefaults, RegistryGamesGiveTheirExistingSubfolders) {
    // Two games stand under Wow6432Node and one does not, and the keys are in another order than
    // the paths expected below. C:\UT2004 has to come out as drive_c/UT2004 under the prefix.
    WriteFile(dir_ / "prefix" / "system.reg",
              "WINE REGISTRY Version 2\n\n"
              "[Software\\\\Wow6432Node\\\\Unreal Technology\\\\Installed Apps\\\\UT2004] 1\n"
              "\"Folder\"=\"C:\\\\UT2004\"\n\n"
              "[Software\\\\Wow6432Node\\\\Unreal Technology\\\\Installed Apps\\\\UnrealTournament] 1\n"
              "\"Folder\"=\"C:\\\\UnrealTournament\"\n\n"
              "[Software\\\\Unreal Technology\\\\Installed Apps\\\\UT2003] 1\n"
              "\"Folder\"=\"C:\\\\UT2003\"\n");
    // Subfolders in any case, as archives unpacked by hand on Linux hold them.
    for (const char* sub : {"UT2003/Maps", "UT2003/Textures", "UT2003/Animations", "UnrealTournament/System",
                            "UT2004/maps", "UT2004/SYSTEM", "UT2004/textures", "UT2004/Other"})
        fs::create_directories(dir_ / "prefix" / "drive_c" / sub);
    // A known subfolder name on a plain file, which must not become a search path.
    WriteFile(dir_ / "prefix" / "drive_c" / "UT2003" / "Music", "a file, not a folder");

    CMcDoc doc;
    doc.LoadDefaults(exe_);
    std::vector<std::string> paths;
    for (const CMcString& p : doc.GetPaths()) {
        EXPECT_TRUE(p.GetSelect()) << p.Get();
        paths.push_back(p.Get());
    }
    // Neither the order of the registry keys nor that in which the folders were made shows here:
    // UT2003 comes first, and its Textures before its Maps. Names keep their spelling on disk, as
    // in SYSTEM, and UT2004/Other is left out although it exists.
    EXPECT_EQ(paths, (std::vector<std::string>{
                         Prefix("/drive_c/UT2003/Textures"), Prefix("/drive_c/UT2003/Maps"),
                         Prefix("/drive_c/UT2003/Animations"), Prefix("/drive_c/UnrealTournament/System"),
                         Prefix("/drive_c/UT2004/textures"), Prefix("/drive_c/UT2004/SYSTEM"),
                         Prefix("/drive_c/UT2004/maps")}));
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(StartupDefaults, NothingFoundIsNoError) {
    CMcDoc doc;
    // LoadDefaults starts from an empty document, so this entry must be gone even when nothing is
    // found to replace it.
    doc.AddPath("/old");
    doc.LoadDefaults(exe_);
    EXPECT_TRUE(doc.GetPaths().empty());
    EXPECT_TRUE(doc.GetFileTypes().empty());
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(StartupDefaults, DefaultProjectBesideOrInShare) {
    EXPECT_FALSE(CMcDoc::FindDefaultProject(exe_));
    // The share folder is a sibling of the executable's folder, as in an installed tree with bin
    // and share.
    const fs::path shared = dir_ / "share" / "modcrate" / "modcrate.mcp";
    WriteFile(shared, "[DenyList]\nDeny=true,shared\n");
    EXPECT_EQ(CMcDoc::FindDefaultProject(exe_), shared.string());
    // Both files exist from here on, and the one beside the executable wins outright: the two are
    // not merged.
    WriteFile(dir_ / "bin" / "modcrate.mcp", "[DenyList]\nDeny=true,beside\n");

    CMcDoc doc;
    doc.SetModified(true);
    doc.LoadDefaults(exe_);
    EXPECT_TRUE(doc.HasDeny("beside"));
    EXPECT_FALSE(doc.HasDeny("shared"));
    EXPECT_FALSE(doc.IsModified());
    // The defaults only supply contents; the document does not take their file as its own project
    // file.
    EXPECT_TRUE(doc.GetProjectFile().IsEmpty());
}

TEST(ProjectDoc, GameFoldersOfAnyLength) {
    TempDir dir;
    // Each name has 200 characters, within the usual limit of 255 for one name, while the whole
    // path passes 600. A fixed path buffer of a few hundred bytes would cut it short.
    const fs::path folder =
        dir / (std::string(200, 'a') + "/" + std::string(200, 'b') + "/" + std::string(200, 'c'));
    fs::create_directories(folder / "StaticMeshes");
    CMcDoc doc;
    doc.AddGameFolder(folder.string());
    ASSERT_EQ(doc.GetPaths().size(), 1u);
    EXPECT_EQ(doc.GetPaths()[0].Get(), folder.string() + "/StaticMeshes");
}

TEST(DefaultProject, HoldsTheFileTypesAndTheGamesPackages) {
    const fs::path path = testsupport::SourceDir() / "data" / "modcrate.mcp";
    CMcDoc doc;
    doc.LoadProject(path.string());

    // Saving it again gives the same bytes: it is written as the program writes.
    TempDir dir;
    // The shipped file must therefore be edited in the exact form SaveProject writes, down to key
    // order and line ends.
    doc.SaveProject((dir / "again.mcp").string());
    EXPECT_EQ(ReadFile(dir / "again.mcp"), ReadFile(path));

    const char* const names[] = {
        "Map (UT2003/UT2004)", "Map (Unreal II)", "Map (Unreal/UT)", "Code",     "Textures",
        "Static meshes",       "Animations",      "Sounds",          "Music",    "Music (Ogg Vorbis)",
        "Localisation",        "Settings",        "Documents",       "Pictures", "Libraries",
        "Redirect files"};
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(doc.GetFileTypes().size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const CMcFileType& type = doc.GetFileTypes()[i];
        EXPECT_EQ(type.GetName(), names[i]);
        EXPECT_TRUE(type.GetSelect()) << names[i];
        EXPECT_TRUE(type.GetRules().starts_with("Suffix .")) << names[i];
    }
    EXPECT_EQ(doc.GetFileType("Localisation").GetRules(),
              "Suffix .int\nSuffix .det\nSuffix .est\nSuffix .frt\nSuffix .itt\nSuffix .kot\nSuffix "
              ".smt\nSuffix .tmt\n");
    EXPECT_TRUE(doc.GetFileType("Map (Unreal/UT)").GetPaneLevel());
    EXPECT_EQ(doc.GetReadmeNaming(), 0);
    EXPECT_FALSE(doc.GetReadmeHtml());
    EXPECT_NE(doc.GetReadmeText().find("<!--?MapFile-->"), std::string::npos);

    // Every package of the games' stock lists is denied.
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(testsupport::SourceDir() / "data" / "stock")) {
        if (entry.path().extension() != ".txt") continue;  // the package names; .tsv lists files
        std::istringstream lines(ReadFile(entry.path()));
        for (std::string name; std::getline(lines, name);) {
            if (name.empty()) continue;
            ++count;
            EXPECT_TRUE(doc.GetDenySelect(name)) << name;
        }
    }
    // Without this the loop would pass unnoticed if the folder held no package names at all.
    EXPECT_GT(count, 0u);
    // Lookups ignore case, so a capital letter in the list would not show in the checks above.
    for (const CMcString& deny : doc.GetDenyList()) EXPECT_EQ(deny.Get(), StrLowerCopy(deny.Get()));
}

TEST(ProjectDoc, NumbersBeyondTheirRangeSaturate) {
    TempDir dir;
    // 4294967297 is 2^32 + 1, which cut to 32 bits would turn into a harmless-looking 1, and its
    // negative into -1. The product version does not fit 64 bits either, so the limit must hold at
    // both widths.
    WriteFile(dir / "p.mcp",
              "[ZipSettings]\nPathMode=4294967297\nCompressMode=-4294967297\n"
              "[UmodSettings]\nUmodProductVer=99999999999999999999999\n");
    CMcDoc doc;
    doc.LoadProject((dir / "p.mcp").string());
    EXPECT_EQ(doc.GetZipPathMode(), std::numeric_limits<int>::max());
    EXPECT_EQ(doc.GetZipCompressMode(), std::numeric_limits<int>::min());
    EXPECT_EQ(doc.GetUmodProductVer(), std::numeric_limits<int>::max());
}
