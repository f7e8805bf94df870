// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Adding inputs and the automatic search for the packages they import.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "ProjectFixtures.h"
#include "TestSupport.h"
#include "project/McDoc.h"

using namespace testsupport;

namespace {

// Two search paths P and Q and three types: maps, code (searched further)
// and textures (not searched).
class PackageSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddSearchTypes(doc);
        for (const char* p : {"P", "Q"}) {
            fs::create_directories(dir / p);
            doc.AddPath((dir / p).string());
            doc.SetPathSelect((dir / p).string(), true);
        }
    }
    std::string P(const std::string& name) const { return (dir / name).string(); }
    void Search() {
        doc.SearchPackages();
        EXPECT_TRUE(doc.IsFinished());
    }

    TempDir dir;
    CMcDoc doc;
};

TEST_F(PackageSearchTest, FindsImportsAndTheirImports) {
    WriteImportingPackage(dir / "Maps/DM-Test.unr", {"Core", "A", "B"});
    WriteImportingPackage(dir / "P/A.utx", {"Hidden"});  // textures are not searched
    WriteImportingPackage(dir / "P/Hidden.u", {});
    WriteImportingPackage(dir / "Q/B.u", {"C"});
    WriteImportingPackage(dir / "P/C.utx", {});
    doc.AddInput(P("Maps/DM-Test.unr"));
    Search();
    EXPECT_EQ(InputPaths(doc), (std::vector<std::string>{P("Maps/DM-Test.unr"), P("P/A.utx"), P("Q/B.u"),
                                                         P("P/C.utx")}));
    EXPECT_EQ(doc.GetInputs()[2].GetFileType().GetName(), "Code");
    // The progress counts imports looked up in each search path: three of
    // the map and one of B.u, in P and in Q; the total grows as packages
    // are read.
    doc.LockProgress();
    EXPECT_EQ(doc.GetProgressTotal(), 8);
    EXPECT_EQ(doc.GetProgressPosition(), 8);
    EXPECT_EQ(doc.GetProgressText(), "");
    doc.UnlockProgress();
}

TEST_F(PackageSearchTest, EveryChosenSearchPathContributes) {
    WriteImportingPackage(dir / "Maps/DM-Test.unr", {"A"});
    WriteImportingPackage(dir / "P/A.utx", {});
    WriteImportingPackage(dir / "Q/A.u", {});
    doc.AddInput(P("Maps/DM-Test.unr"));
    Search();
    EXPECT_EQ(InputPaths(doc), (std::vector<std::string>{P("Maps/DM-Test.unr"), P("P/A.utx"), P("Q/A.u")}));
}

TEST_F(PackageSearchTest, SkipsUnselectedInputsAndPathsAndDeniedNames) {
    WriteImportingPackage(dir / "Maps/DM-Off.unr", {"A", "B"});
    WriteImportingPackage(dir / "Maps/DM-On.unr", {"A"});
    WriteImportingPackage(dir / "P/A.utx", {});
    WriteImportingPackage(dir / "P/B.utx", {});
    WriteImportingPackage(dir / "Q/Engine.u", {});
    WriteImportingPackage(dir / "Q/Denied.u", {});
    doc.AddInput(P("Maps/DM-Off.unr"));
    doc.AddInput(P("Maps/DM-On.unr"));
    doc.SetInputSelect(P("Maps/DM-Off.unr"), false);
    Search();
    // B is imported only by the unselected map; A by both.
    EXPECT_EQ(InputPaths(doc),
              (std::vector<std::string>{P("Maps/DM-Off.unr"), P("Maps/DM-On.unr"), P("P/A.utx")}));

    WriteImportingPackage(dir / "Maps/DM-More.unr", {"Engine", "Denied", "B"});
    doc.AddDeny("engine");
    doc.SetDenySelect("engine", true);
    doc.AddDeny("denied");  // listed but not active
    doc.SetPathSelect(P("P"), false);
    doc.AddInput(P("Maps/DM-More.unr"));
    Search();
    EXPECT_EQ(InputPaths(doc).back(), P("Q/Denied.u"));
    EXPECT_EQ(doc.GetInputs().size(), 5u);

    doc.SetPathSelect(P("Q"), false);
    doc.SetPathSelect(P("P"), false);
    doc.RemoveInput(P("Q/Denied.u"));
    Search();
    EXPECT_EQ(doc.GetInputs().size(), 4u);
}

TEST_F(PackageSearchTest, TriesTheSearchingTypesSuffixesInOrder) {
    struct Case {
        const char* suffixes;
        const char* added;  // nullptr: nothing
    };
    const Case cases[] = {
        {".u.utx", "P/X.u"}, {".utx.u", "P/X.utx"}, {".uax .u", "P/X.u"},
        {"u,.utx", "P/X.utx"}, {"u utx", nullptr},  {"", nullptr},
    };
    WriteImportingPackage(dir / "Maps/DM-Test.unr", {"X"});
    WriteImportingPackage(dir / "P/X.u", {});
    WriteImportingPackage(dir / "P/X.utx", {});
    WriteImportingPackage(dir / "P/X.uax", {});  // no type takes it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffixes);
        CMcFileType maps = SelectedType("Maps", "IsUnreal & Suffix .unr", true, c.suffixes);
        doc.ReplaceFileType("Maps", maps);
        doc.AddInput(P("Maps/DM-Test.unr"));
        Search();
        std::vector<std::string> expected{P("Maps/DM-Test.unr")};
        if (c.added) expected.push_back(P(c.added));
        EXPECT_EQ(InputPaths(doc), expected);
        for (const std::string& path : InputPaths(doc)) doc.RemoveInput(path);
    }
}

TEST_F(PackageSearchTest, FindsFilesWhoseNamesDifferInCase) {
    WriteImportingPackage(dir / "Maps/DM-Test.unr", {"MyTextures", "myCode"});
    WriteImportingPackage(dir / "P/mytextures.UTX", {});
    WriteImportingPackage(dir / "Q/MyCode.u", {});
    doc.AddInput(P("Maps/DM-Test.unr"));
    Search();
    // The inputs keep the names the files really have.
    EXPECT_EQ(InputPaths(doc),
              (std::vector<std::string>{P("Maps/DM-Test.unr"), P("P/mytextures.UTX"), P("Q/MyCode.u")}));
}

TEST_F(PackageSearchTest, ImportedNamesStayInsideTheSearchPath) {
    WriteImportingPackage(dir / "Maps/DM-Test.unr", {"../Outside", "", "P/Inner"});
    WriteImportingPackage(dir / "Outside.u", {});
    WriteImportingPackage(dir / "P/P/Inner.u", {});
    doc.AddInput(P("Maps/DM-Test.unr"));
    Search();
    EXPECT_EQ(doc.GetInputs().size(), 1u);
}

TEST_F(PackageSearchTest, UnreadableInputsContributeNothing) {
    WriteFile(dir / "Maps/Broken.unr", "not a package");
    doc.ReplaceFileType("Maps", SelectedType("Maps", "Suffix .unr", true));
    doc.AddInput(P("Maps/Broken.unr"));
    Search();
    EXPECT_EQ(doc.GetInputs().size(), 1u);
}

TEST_F(PackageSearchTest, AddInputRefusesDuplicatesDeniedAndUnknownFiles) {
    WriteImportingPackage(dir / "System/Engine.u", {});
    WriteFile(dir / "notes.txt", "x");
    doc.SetModified(false);
    doc.AddInput(P("notes.txt"));
    EXPECT_FALSE(doc.IsModified());

    doc.AddDeny("engine");
    doc.SetDenySelect("engine", true);
    doc.AddInput(P("System/Engine.u"));
    EXPECT_TRUE(doc.GetInputs().empty());
    EXPECT_TRUE(doc.IsDenied(P("System/ENGINE.U")));

    doc.SetDenySelect("engine", false);
    doc.AddInput(P("System/Engine.u"));
    std::string upper = P("System/ENGINE.U");
    doc.AddInput(upper);
    ASSERT_EQ(doc.GetInputs().size(), 1u);
    EXPECT_TRUE(doc.HasInput(upper));
    EXPECT_EQ(doc.GetInput(upper).GetName(), P("System/Engine.u"));
    EXPECT_FALSE(doc.GetInput("/elsewhere").GetSelect());
}

TEST_F(PackageSearchTest, OneFileUnderTwoSpellingsIsOneInput) {
    // A Wine prefix reaches drive C as dosdevices/c: (a link) and drive_c.
    WriteImportingPackage(dir / "prefix/drive_c/UT/Maps/DM-Test.unr", {});
    fs::create_directories(dir / "prefix/dosdevices");
    fs::create_directory_symlink("../drive_c", dir / "prefix/dosdevices/c:");
    const std::string viaLink = P("prefix/dosdevices/c:/UT/Maps/DM-Test.unr");
    const std::string direct = P("prefix/drive_c/UT/Maps/DM-Test.unr");
    doc.AddInput(viaLink);
    EXPECT_EQ(doc.GetSameInput(direct), viaLink);
    EXPECT_EQ(doc.GetSameInput(P("prefix/DOSDEVICES/c:/UT/Maps/dm-test.unr")), viaLink);
    doc.AddInput(direct);
    EXPECT_EQ(InputPaths(doc), std::vector<std::string>{viaLink});
    doc.RemoveInput(viaLink);
    EXPECT_EQ(doc.GetSameInput(direct), std::nullopt);
    doc.AddInput(direct);
    EXPECT_EQ(InputPaths(doc), std::vector<std::string>{direct});

    // Search paths too.
    doc.AddPath(P("prefix/dosdevices/c:/UT/Maps"));
    EXPECT_EQ(doc.GetSamePath(P("prefix/drive_c/UT/Maps/")), P("prefix/dosdevices/c:/UT/Maps"));
    doc.AddPath(P("prefix/drive_c/UT/Maps"));
    EXPECT_FALSE(doc.HasPath(P("prefix/drive_c/UT/Maps")));
}

TEST_F(PackageSearchTest, AddingSearchesFromTheNewInputsWhileNothingElseChanged) {
    WriteImportingPackage(dir / "Maps/DM-A.unr", {"A", "Later"});
    WriteImportingPackage(dir / "Maps/DM-B.unr", {"B"});
    WriteImportingPackage(dir / "P/A.utx", {});
    WriteImportingPackage(dir / "P/B.utx", {});
    auto total = [&] {
        doc.LockProgress();
        const int t = doc.GetProgressTotal();
        doc.UnlockProgress();
        return t;
    };
    doc.AddInput(P("Maps/DM-A.unr"));
    Search();
    EXPECT_EQ(total(), 4);  // two imports in two paths
    doc.AddInput(P("Maps/DM-B.unr"));
    Search();
    EXPECT_EQ(total(), 2);  // only DM-B's import
    EXPECT_EQ(InputPaths(doc), (std::vector<std::string>{P("Maps/DM-A.unr"), P("P/A.utx"), P("Maps/DM-B.unr"),
                                                         P("P/B.utx")}));
    // A file that appears in a search path is found for the earlier inputs
    // too, as a search of every input finds it.
    WriteImportingPackage(dir / "Q/Later.u", {});
    Search();
    EXPECT_EQ(InputPaths(doc).back(), P("Q/Later.u"));
    // So does a change of the search paths, the deny list or the types, or
    // an input removed or checked again.
    for (const std::function<void()>& change : std::vector<std::function<void()>>{
             [&] { doc.MovePathDown(P("P")); }, [&] { doc.AddDeny("x"); },
             [&] { doc.MoveFileTypeDown("Maps"); }, [&] { doc.RemoveInput(P("P/B.utx")); },
             [&] { doc.SetInputSelect(P("Maps/DM-A.unr"), true); }}) {
        Search();
        EXPECT_EQ(total(), 0);
        change();
        Search();
        EXPECT_EQ(total(), 6) << "the maps' three imports in P and Q";
        EXPECT_EQ(doc.GetInputs().size(), 5u);
    }
}

TEST_F(PackageSearchTest, CancelStopsTheSearchAndKeepsWhatItAdded) {
    // The first import is found at once in the first search path; the last
    // one only in the last search path, after a million lookups.
    PackageBuilder b(69);
    b.ImportPackage("First");
    for (int i = 0; i < 100000; ++i) b.ImportPackage("Nothing" + std::to_string(i));
    b.ImportPackage("Last");
    fs::create_directories(dir / "Maps");
    b.WriteTo(dir / "Maps/DM-Big.unr");
    WriteImportingPackage(dir / "P/First.u", {});
    WriteImportingPackage(dir / "R7/Last.u", {});
    // Many lookups: six suffixes in ten search paths.
    doc.ReplaceFileType("Maps", SelectedType("Maps", "IsUnreal & Suffix .unr", true, ".u.utx.usx.ukx.uax.umx"));
    for (int i = 0; i < 8; ++i) {
        fs::create_directories(dir / ("R" + std::to_string(i)));
        doc.AddPath(P("R" + std::to_string(i)));
        doc.SetPathSelect(P("R" + std::to_string(i)), true);
    }
    doc.AddInput(P("Maps/DM-Big.unr"));

    // A request made before the search starts stops it before any lookup.
    doc.RequestCancel();
    Search();
    EXPECT_EQ(doc.GetInputs().size(), 1u);

    doc.ClearCancel();
    std::thread worker([&] { doc.SearchPackages(); });
    // Once the search has published progress (First is added then), cancel.
    for (bool cancelled = false; !cancelled;) {
        doc.LockProgress();
        if (doc.GetProgressPosition() > 0) {
            doc.RequestCancel();
            cancelled = true;
        }
        doc.UnlockProgress();
    }
    worker.join();
    EXPECT_TRUE(doc.IsFinished());
    ASSERT_GE(doc.GetInputs().size(), 2u);
    EXPECT_EQ(doc.GetInputs()[1].GetName(), P("P/First.u"));
    // A machine that kept this thread waiting may let the search end first.
    if (doc.GetInputs().size() > 2) GTEST_SKIP() << "the search ended before the cancel arrived";
    EXPECT_EQ(InputPaths(doc), (std::vector<std::string>{P("Maps/DM-Big.unr"), P("P/First.u")}));

    // The next search takes up the interrupted input again.
    doc.ClearCancel();
    Search();
    EXPECT_EQ(InputPaths(doc).back(), P("R7/Last.u"));
}

TEST_F(PackageSearchTest, MapInputIsTheFirstWithTheLevelPane) {
    WriteImportingPackage(dir / "System/Code.u", {});
    WriteImportingPackage(dir / "Maps/DM-A.unr", {});
    WriteImportingPackage(dir / "Maps/DM-B.unr", {});
    CMcFileType maps = doc.GetFileType("Maps");
    maps.SetPaneLevel(true);
    doc.ReplaceFileType("Maps", maps);
    EXPECT_EQ(doc.GetMapInput().GetName(), "");
    for (const char* f : {"System/Code.u", "Maps/DM-A.unr", "Maps/DM-B.unr"}) doc.AddInput(P(f));
    EXPECT_EQ(doc.GetMapInput().GetName(), P("Maps/DM-A.unr"));
}

TEST_F(PackageSearchTest, RemoveInputTakesEveryInputOfThePath) {
    // Only a project file can hold one path twice.
    WriteFile(dir / "twice.mcp",
              "[InputList]\nCount=3\n"
              "[Input_1]\nFileType=Maps\nFile=/a/DM-A.unr\nSelect=true\n"
              "[Input_2]\nFileType=Code\nFile=/a/B.u\nSelect=true\n"
              "[Input_3]\nFileType=Maps\nFile=/A/dm-a.UNR\nSelect=true\n");
    doc.LoadProject(P("twice.mcp"));
    ASSERT_EQ(doc.GetInputs().size(), 3u);
    doc.SetModified(false);
    doc.RemoveInput(doc.GetInputs()[0].GetName());
    EXPECT_EQ(InputPaths(doc), std::vector<std::string>{"/a/B.u"});
    EXPECT_TRUE(doc.IsModified());
    doc.SetModified(false);
    doc.RemoveInput("/a/DM-A.unr");
    EXPECT_FALSE(doc.IsModified());
}

}  // namespace
