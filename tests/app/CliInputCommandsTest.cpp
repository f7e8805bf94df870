// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli add, remove and paths, run as the built program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "DocumentedJson.h"
#include "ProjectFixtures.h"
#include "TestSupport.h"
#include "foundation/Text.h"
#include "project/McDoc.h"
#include "unreal/UnUtils.h"

using namespace testsupport;

namespace {

// Reads the file anew, so a test sees what the command saved. The caller owns the document: a test
// that keeps a reference holds the pointer in a variable, while *LoadProject(...) lasts just to
// the end of its full expression.
std::unique_ptr<CMcDoc> LoadProject(const fs::path& path) {
    auto doc = std::make_unique<CMcDoc>();
    doc->LoadProject(path.string());
    return doc;
}

// A copy of the program in a folder of its own, so that the test decides
// which default project stands beside it.
class CliInputCommandsTest : public ::testing::Test {
protected:
    // Runs once for the suite. The tests share this folder and must leave it unchanged, since new
    // projects take their settings from the modcrate.mcp saved here.
    static void SetUpTestSuite() {
        bin = std::make_unique<TempDir>();
        fs::copy_file(CliPath(), *bin / "modcrate-cli");
        fs::permissions(*bin / "modcrate-cli", fs::perms::owner_exec, fs::perm_options::add);
        // Defaults: maps and code are searched, textures not; Engine is denied.
        CMcDoc defaults;
        AddSearchTypes(defaults);
        // Denied in lower case, while the maps import "Engine" and the file is Engine.u; the tests
        // expect both to be matched.
        defaults.AddDeny("engine");
        defaults.SetDenySelect("engine", true);
        defaults.SaveProject((*bin / "modcrate.mcp").string());
    }
    static void TearDownTestSuite() { bin.reset(); }

    // Runs in the test's own folder and passes args to the shell as they stand, so unusual names
    // need ShellQuote.
    CommandResult Cli(const std::string& args) {
        return RunCommand("cd " + ShellQuote(dir.Path().string()) + " && " +
                          ShellQuote((*bin / "modcrate-cli").string()) + " " + args);
    }
    // The absolute form of a name, as the project and the "added" and "found" lines hold it.
    // Refusals repeat the argument as it was typed, so those are compared with the plain relative
    // name.
    std::string P(const std::string& name) const { return (dir / name).string(); }

    // One program folder for the suite, but a new dir for each test, as GoogleTest makes a new
    // fixture object each time.
    static std::unique_ptr<TempDir> bin;
    TempDir dir;
};
std::unique_ptr<TempDir> CliInputCommandsTest::bin;

TEST_F(CliInputCommandsTest, AddReportsRefusalsAndListsWhatTheSearchFound) {
    WriteImportingPackage(dir / "Maps/DM-T.unr", {"Engine", "A", "B"});
    WriteImportingPackage(dir / "Game/Textures/A.utx", {});
    WriteImportingPackage(dir / "Game/System/B.u", {"C"});
    WriteImportingPackage(dir / "Game/System/C.u", {});
    WriteImportingPackage(dir / "Game/System/Engine.u", {});
    WriteFile(dir / "notes.txt", "x");

    // A refused argument leaves the others done and makes the exit status 1.
    CommandResult r = Cli("paths new.mcp add Game nowhere --new");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err, "modcrate-cli paths: nowhere: not a directory\n");

    r = Cli("add new.mcp Maps/DM-T.unr notes.txt ./Maps/DM-T.unr missing.unr Game/System/Engine.u");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err,
              "modcrate-cli add: notes.txt: no selected file type matches\n"
              "modcrate-cli add: ./Maps/DM-T.unr: already in the project\n"
              "modcrate-cli add: missing.unr: No such file or directory\n"
              "modcrate-cli add: warning: Game/System/Engine.u: on the deny list (one of the games' own "
              "files), not added\n");
    EXPECT_EQ(r.out, "added " + P("Maps/DM-T.unr") + " as Maps\n" +  //
                         "found " + P("Game/Textures/A.utx") + " as Textures\n" + "found " +
                         P("Game/System/B.u") + " as Code\n" +  //
                         "found " + P("Game/System/C.u") + " as Code\n");

    // Skipping only the games' own files is no failure; a folder is one.
    r = Cli("add new.mcp Game/System/Engine.u");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = Cli("add new.mcp Game");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err, "modcrate-cli add: Game: Is a directory: add the files in it (DIR/*)\n");

    const auto loaded = LoadProject(dir / "new.mcp");
    const CMcDoc& doc = *loaded;
    EXPECT_EQ(InputPaths(doc), (std::vector<std::string>{P("Maps/DM-T.unr"), P("Game/Textures/A.utx"),
                                                         P("Game/System/B.u"), P("Game/System/C.u")}));
    // The folder and its existing game subfolders, all searched.
    ASSERT_EQ(doc.GetPaths().size(), 3u);
    EXPECT_EQ(doc.GetPaths()[0].Get(), P("Game"));
    for (const CMcString& path : doc.GetPaths()) EXPECT_TRUE(path.GetSelect()) << path.Get();
    EXPECT_TRUE(doc.GetDenySelect("engine"));

    r = Cli("remove new.mcp Game/System/B.u " + P("Game/System/C.u") + " Game/System/Engine.u");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err, "modcrate-cli remove: Game/System/Engine.u: not in the project\n");
    EXPECT_EQ(InputPaths(*LoadProject(dir / "new.mcp")),
              (std::vector<std::string>{P("Maps/DM-T.unr"), P("Game/Textures/A.utx")}));
}

// The map imports a denied package (Engine), one the search adds (A), one
// it finds and that is then removed (Stray) and one nowhere (Lost), which A
// imports too.
TEST_F(CliInputCommandsTest, DepsListsTheImportedPackagesTheReleaseLacks) {
    WriteImportingPackage(dir / "Maps/DM-D.unr", {"Engine", "A", "Lost", "Stray"});
    WriteImportingPackage(dir / "Game/System/A.u", {"Lost", "Core"});
    WriteImportingPackage(dir / "Game/System/Stray.u", {});
    ASSERT_EQ(Cli("paths --new p.mcp add Game").exitCode, 0);
    CommandResult r = Cli("add p.mcp Maps/DM-D.unr");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string lostLine =
        "Lost: not found; imported by " + P("Maps/DM-D.unr") + ", " + P("Game/System/A.u");
    const std::string coreLine = "Core: not found; imported by " + P("Game/System/A.u");
    EXPECT_EQ(r.err, "modcrate-cli add: warning: " + lostLine + "\n" +
                         "modcrate-cli add: warning: " + coreLine + "\n");
    ASSERT_EQ(Cli("remove p.mcp Game/System/Stray.u").exitCode, 0);

    r = Cli("deps p.mcp");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, lostLine + "\n" + coreLine + "\n");
    r = Cli("deps p.mcp --json");
    EXPECT_EQ(r.exitCode, 1);
    const auto report = nlohmann::json::parse(r.out);
    ExpectDocumentedKeys("deps", report);
    ExpectDocumentedKeyOrder("deps", r.out);
    EXPECT_EQ(report["missing"][0]["package"], "Lost");
    EXPECT_EQ(report["missing"][0]["importedBy"],
              (std::vector<std::string>{P("Maps/DM-D.unr"), P("Game/System/A.u")}));
    EXPECT_EQ(report["unreadable"].size(), 0u);

    // Only selected search paths count: Stray is missing once its folder is not searched.
    ASSERT_EQ(Cli("paths p.mcp unselect Game/System").exitCode, 0);
    EXPECT_EQ(Cli("deps p.mcp").out.rfind("Lost: not found;", 0), 0u);
    EXPECT_NE(Cli("deps p.mcp").out.find("\nStray: not found; imported by " + P("Maps/DM-D.unr") + "\n"),
              std::string::npos);

    ASSERT_EQ(Cli("paths p.mcp select Game/System").exitCode, 0);
    WriteImportingPackage(dir / "Game/System/Lost.u", {});
    WriteImportingPackage(dir / "Game/System/Core.u", {});
    r = Cli("deps p.mcp");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");

    // An input whose imports cannot be read fails the report too.
    WriteFile(dir / "Game/System/A.u", "no longer a package");
    r = Cli("deps p.mcp");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "modcrate-cli deps: " + P("Game/System/A.u") + ": its imports cannot be read: " +
                         P("Game/System/A.u") + ": Not an Unreal package\n");
    r = Cli("deps p.mcp --json");
    EXPECT_EQ(r.exitCode, 1);
    const auto unreadable = nlohmann::json::parse(r.out);
    ExpectDocumentedKeys("deps", unreadable);
    EXPECT_EQ(unreadable["unreadable"],
              nlohmann::json::array({{{"file", P("Game/System/A.u")}, {"error", "Not an Unreal package"}}}));
}

TEST_F(CliInputCommandsTest, OneFileOrFolderUnderAnotherSpellingIsRefusedNamingTheFirst) {
    WriteImportingPackage(dir / "drive_c/Maps/DM-T.unr", {});
    fs::create_directories(dir / "dosdevices");
    // The link target is resolved from the folder that holds the link, so dosdevices/c: leads to
    // drive_c beside dosdevices. The two spellings share no text that would give them away; a
    // comparison of path strings would take them for two files.
    fs::create_directory_symlink("../drive_c", dir / "dosdevices/c:");
    ASSERT_EQ(Cli("add --new p.mcp dosdevices/c:/Maps/DM-T.unr").exitCode, 0);
    CommandResult r = Cli("add p.mcp drive_c/Maps/DM-T.unr");
    EXPECT_EQ(r.exitCode, 1);
    // The message names the input as it was first given, with the link not resolved, so the user
    // can find it in the project.
    EXPECT_EQ(r.err, "modcrate-cli add: drive_c/Maps/DM-T.unr: the same file as the input " +
                         P("dosdevices/c:/Maps/DM-T.unr") + "\n");
    // The other way round for folders: the real path comes first and the link is refused.
    ASSERT_EQ(Cli("paths p.mcp add drive_c/Maps").exitCode, 0);
    r = Cli("paths p.mcp add dosdevices/c:/Maps");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "modcrate-cli paths: dosdevices/c:/Maps: the same folder as the search path " +
                         P("drive_c/Maps") + "\n");
}

// The map imports a denied package (Engine), one nowhere (Lost) and one the
// search path holds but the project no longer (Found); a texture package
// nothing imports ships too.
TEST_F(CliInputCommandsTest, LintPrintsTheReleaseCheckErrorsFirst) {
    WriteImportingPackage(dir / "Maps/DM-L.unr", {"Engine", "Lost", "Found"});
    WriteImportingPackage(dir / "Game/System/Found.u", {});
    WriteImportingPackage(dir / "Tex/Spare.utx", {});
    ASSERT_EQ(Cli("paths --new p.mcp add Game").exitCode, 0);
    ASSERT_EQ(Cli("add p.mcp Maps/DM-L.unr Tex/Spare.utx").exitCode, 0);
    ASSERT_EQ(Cli("remove p.mcp Game/System/Found.u").exitCode, 0);

    const std::string map = P("Maps/DM-L.unr");
    CommandResult r = Cli("lint p.mcp");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out,
              "Game: Unreal Tournament (package version 69)\n"
              "error: Lost: not found; imported by " +
                  map + "\n" +  //
                  "warning: Found: found as " + P("Game/System/Found.u") +
                  " but not in the release; imported by " + map + "\n" +  //
                  "warning: " + P("Tex/Spare.utx") +
                  ": nothing imports it and no shipped configuration names it; it ships for nothing\n");
    EXPECT_EQ(r.err, "");

    r = Cli("lint p.mcp --json");
    EXPECT_EQ(r.exitCode, 1);
    const auto report = nlohmann::json::parse(r.out);
    ExpectDocumentedKeys("lint", report);
    ExpectDocumentedKeyOrder("lint", r.out);
    EXPECT_EQ(report["schemaVersion"], 1);
    EXPECT_EQ(report["game"], "ut99");
    EXPECT_EQ(report["errors"], 1);
    EXPECT_EQ(report["warnings"], 2);
    ASSERT_EQ(report["findings"].size(), 3u);
    const auto& lost = report["findings"][0];
    EXPECT_EQ(lost["severity"], "error");
    EXPECT_EQ(lost["kind"], "missingPackage");
    EXPECT_EQ(lost["package"], "Lost");
    EXPECT_TRUE(lost["location"].is_null());
    EXPECT_EQ(lost["files"], std::vector<std::string>{map});
    EXPECT_EQ(report["findings"][1]["location"], P("Game/System/Found.u"));
    EXPECT_TRUE(report["findings"][2]["package"].is_null());

    // Warnings alone do not fail.
    WriteImportingPackage(dir / "Game/System/Lost.u", {});
    r = Cli("lint p.mcp");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out.find("error: "), std::string::npos) << r.out;
}

TEST_F(CliInputCommandsTest, PathsEditsTheSearchPaths) {
    fs::create_directories(dir / "Game/Maps");
    fs::create_directories(dir / "Other");
    // The slash at the end of "Other/" is dropped: the path is stored as Other, as the check at
    // the end shows.
    ASSERT_EQ(Cli("paths p.mcp add Game Other/ --new").exitCode, 0);
    // Lower-case "other" finds the search path Other.
    CommandResult r = Cli("paths p.mcp unselect Game/Maps other");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    // Removes the one entry named. Game/Maps, which came in with Game, stays and keeps its
    // unselected state.
    ASSERT_EQ(Cli("paths p.mcp remove " + P("Game")).exitCode, 0);
    r = Cli("paths p.mcp select Game");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "modcrate-cli paths: Game: not a search path\n");

    const auto loaded = LoadProject(dir / "p.mcp");
    const CMcDoc& doc = *loaded;
    ASSERT_EQ(doc.GetPaths().size(), 2u);
    EXPECT_EQ(doc.GetPaths()[0].Get(), P("Game/Maps"));
    EXPECT_FALSE(doc.GetPaths()[0].GetSelect());
    EXPECT_EQ(doc.GetPaths()[1].Get(), P("Other"));
    EXPECT_FALSE(doc.GetPaths()[1].GetSelect());

    // An unknown action and a missing folder are errors of usage and end with 2, whereas a refused
    // folder ends with 1.
    EXPECT_EQ(Cli("paths p.mcp rename Game").exitCode, 2);
    EXPECT_EQ(Cli("paths p.mcp add").exitCode, 2);
}

// The stock packages of a game, lower-case base names.
std::set<std::string> StockNames(const std::string& game) {
    // StockDir() must hold a value, which the caller asserts first. Lines are taken as they stand,
    // so the list has to be in lower case to match the lookups. A list that cannot be opened gives
    // an empty set, not an error.
    std::set<std::string> names;
    std::ifstream in(*StockDir() / (game + ".txt"));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.insert(line);
    return names;
}

// The packages of a game folder that a map needs and a release carries:
// followed through their own imports, stock packages left out.
std::set<std::string> NonStockDependencies(const fs::path& map, const fs::path& game,
                                           const std::set<std::string>& stock) {
    std::map<std::string, std::string> packages;  // lower-case base name -> path
    for (const fs::path& f : CorpusFiles()) {
        // Takes files exactly one folder below the game, such as game/System/X.u; the parent's
        // parent of a deeper or shallower file is another folder.
        if (f.parent_path().parent_path() != game) continue;
        // Opening the file is the test for a package: what CUnUtils rejects with a CError is left
        // out.
        try {
            CUnUtils probe(f.string());
            // emplace keeps the first path if two folders hold packages with the same base name.
            packages.emplace(StrLowerCopy(f.stem().string()), f.string());
        } catch (const CError&) {
        }
    }
    std::set<std::string> found;
    std::vector<std::string> queue{map.string()};
    while (!queue.empty()) {
        // Copied, not referenced, because pop_back destroys the element. The order of the walk
        // does not matter, as the result is a set.
        const std::string file = queue.back();
        queue.pop_back();
        for (const unr_package_s& p : CUnUtils(file).GetPackages()) {
            const std::string name = StrLowerCopy(p.name);
            auto it = packages.find(name);
            // The order of the conditions counts: the iterator is used only once it is known to be
            // valid, and insert runs last, so stock and absent packages do not get into the
            // result. Insert fails for a package already seen, which ends import cycles: if A
            // imports B and B imports A, A is not queued twice.
            if (stock.count(name) || it == packages.end() || !found.insert(it->second).second) continue;
            queue.push_back(it->second);
        }
    }
    return found;
}

TEST(CliCorpusTest, AddTakesExactlyTheNonStockDependenciesTheCorpusHolds) {
    MODCRATE_REQUIRE_CORPUS(corpus);
    // StockNames dereferences this value without a check of its own.
    ASSERT_TRUE(StockDir());
    struct Case {
        const char* game;
        const char* map;
        const char* stock;
    };
    const Case cases[] = {
        {"ut2004", "Maps/DM-2PP.ut2", "ut2004"},
        {"ut99", "Maps/CTF-Face.unr", "ut99"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        const fs::path game = corpus / c.game;
        const fs::path project = dir / (std::string(c.game) + ".mcp");
        // Runs the built program where it stands, not a copy, so the default project beside it
        // applies.
        const std::string cli = ShellQuote(CliPath().string()) + " ";
        CommandResult r = RunCommand(cli + "paths --new " + ShellQuote(project.string()) + " add " +
                                     ShellQuote(game.string()));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        r = RunCommand(cli + "add " + ShellQuote(project.string()) + " " +
                       ShellQuote((game / c.map).string()));
        ASSERT_EQ(r.exitCode, 0) << r.err;

        const std::set<std::string> stock = StockNames(c.stock);
        std::set<std::string> expected = NonStockDependencies(game / c.map, game, stock);
        // The walk starts from the map but does not count it as its own dependency, while the
        // project lists it as an input.
        expected.insert((game / c.map).string());
        const std::vector<std::string> inputs = InputPaths(*LoadProject(project));
        // Compared as sets, since the order in which the search finds packages is not the point
        // here.
        EXPECT_EQ(std::set<std::string>(inputs.begin(), inputs.end()), expected);
        // Checks against the stock list directly, so that the map itself is covered too.
        for (const std::string& input : inputs)
            EXPECT_EQ(stock.count(StrLowerCopy(fs::path(input).stem().string())), 0u) << input;
    }
    // Checks that the case above is not empty: the community map brings its
    // static meshes, the stock map nothing.
    EXPECT_TRUE(
        NonStockDependencies(corpus / "ut2004/Maps/DM-2PP.ut2", corpus / "ut2004", StockNames("ut2004"))
            .count((corpus / "ut2004/StaticMeshes/tablechairs.usx").string()));
}

// A map alone, with the default project's deny list of stock packages: the
// report names only the community package, until its folder is searched.
TEST(CliCorpusTest, DepsNamesOnlyTheMissingNonStockPackagesOfACorpusMap) {
    MODCRATE_REQUIRE_CORPUS(corpus);
    TempDir dir;
    const fs::path map = corpus / "ut2004/Maps/DM-2PP.ut2";
    // The prefix folder is not created, so no Wine prefix of the user can add search paths and let
    // the package be found.
    const std::string cli =
        "WINEPREFIX=" + ShellQuote((dir / "prefix").string()) + " " + ShellQuote(CliPath().string()) + " ";
    const std::string project = ShellQuote((dir / "p.mcp").string());
    ASSERT_EQ(RunCommand(cli + "new " + project).exitCode, 0);
    CommandResult r = RunCommand(cli + "add " + project + " " + ShellQuote(map.string()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string line = "tablechairs: not found; imported by " + map.string() + "\n";
    // The single warning shows that the stock packages the map imports are covered by the default
    // deny list.
    EXPECT_EQ(r.err, "modcrate-cli add: warning: " + line);
    r = RunCommand(cli + "deps " + project);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, line);
    // The project gains a search path but no new input. deps is content once the package can be
    // found.
    ASSERT_EQ(
        RunCommand(cli + "paths " + project + " add " + ShellQuote((corpus / "ut2004").string())).exitCode,
        0);
    r = RunCommand(cli + "deps " + project);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

}  // namespace

// A file whose name a project file cannot hold is refused before it is
// listed as added; the files before it are kept.
TEST_F(CliInputCommandsTest, AddRefusesANameTheProjectCannotHold) {
    WriteImportingPackage(dir / "Maps/DM-T.unr", {});
    WriteImportingPackage(dir / "Maps/DM-\nX.unr", {});
    const CommandResult r = Cli("add new.mcp Maps/DM-T.unr " + ShellQuote("Maps/DM-\nX.unr") + " --new");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err,
              "modcrate-cli add: Maps/DM-\\x0AX.unr: name holds a line end, which a project file cannot\n");
    EXPECT_EQ(r.out, "added " + P("Maps/DM-T.unr") + " as Maps\n");
    EXPECT_EQ(InputPaths(*LoadProject(dir / "new.mcp")), std::vector<std::string>{P("Maps/DM-T.unr")});
}

// add --new that adds nothing leaves no project behind; one that adds a
// file keeps it although another was refused.
TEST_F(CliInputCommandsTest, AddNewMakesNoProjectOfNothing) {
    fs::create_directories(dir / "Maps");
    const CommandResult r = Cli("add --new new.mcp Maps");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("new.mcp: Not made: no FILE was added"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "new.mcp"));
}

// A folder or a pipe named like an imported package is passed by the search;
// the report says so.
TEST_F(CliInputCommandsTest, DepsNamesWhatIsNamedLikeAPackageButNoFile) {
    WriteImportingPackage(dir / "Maps/DM-G.unr", {"Ghost", "Pipe"});
    fs::create_directories(dir / "Game/System/Ghost.u");
    ASSERT_EQ(::mkfifo((dir / "Game/System/Pipe.u").c_str(), 0644), 0);
    ASSERT_EQ(Cli("paths --new p.mcp add Game").exitCode, 0);
    ASSERT_EQ(Cli("add p.mcp Maps/DM-G.unr").exitCode, 0);
    const CommandResult r = Cli("deps p.mcp");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "Ghost: not found; imported by " + P("Maps/DM-G.unr") + " (" + P("Game/System/Ghost.u") +
                         " is no regular file)\n" + "Pipe: not found; imported by " + P("Maps/DM-G.unr") +
                         " (" + P("Game/System/Pipe.u") + " is no regular file)\n");
}

// A UT99 map that needs Unreal's music: the deny list names it (the games'
// lists merged), but it is no own package of UT99, so add takes it from the
// search path, and lint finds the release complete with it.
TEST(CliGameTest, AddTakesAnotherGamesOwnPackageTheReleaseNeeds) {
    TempDir dir;
    fs::copy_file(CliPath(), dir / "modcrate-cli");
    fs::permissions(dir / "modcrate-cli", fs::perms::owner_exec, fs::perm_options::add);
    WriteFile(dir / "stock" / "ut99.txt", "botpack\ncore\n");
    WriteFile(dir / "stock" / "unreal.txt", "chizra1\ncore\n");
    CMcDoc defaults;
    AddSearchTypes(defaults);
    defaults.AddFileType(SelectedType("Music", "IsUnreal & Suffix .umx"));
    for (const char* name : {"botpack", "chizra1", "core"}) {
        defaults.AddDeny(name);
        defaults.SetDenySelect(name, true);
    }
    defaults.SaveProject((dir / "modcrate.mcp").string());
    WriteImportingPackage(dir / "Maps/DM-U.unr", {"Core", "Botpack", "Chizra1"});
    WriteImportingPackage(dir / "Game/Chizra1.u", {});  // searched with the map's suffixes .u.utx
    const auto cli = [&](const std::string& args) {
        return RunCommand("cd " + ShellQuote(dir.Path().string()) +
                          " && HOME=\"$PWD\" WINEPREFIX=/nonexistent " +
                          ShellQuote((dir / "modcrate-cli").string()) + " " + args);
    };
    ASSERT_EQ(cli("paths --new p.mcp add Game").exitCode, 0);
    const CommandResult r = cli("add p.mcp Maps/DM-U.unr");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("found " + (dir / "Game/Chizra1.u").string()), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    // The entry is active again for other games' releases.
    EXPECT_TRUE(LoadProject(dir / "p.mcp")->GetDenySelect("chizra1"));
    EXPECT_EQ(cli("lint p.mcp").exitCode, 0);
}
