// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli inspect and import, run as the built program.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "DocumentedJson.h"
#include "ProjectFixtures.h"
#include "TestSupport.h"
#include "UmodReader.h"
#include "archive/read/ArchiveExtract.h"
#include "archive/write/Zip.h"
#include "archive/write/ZipStreamUmod.h"
#include "project/McDoc.h"

using namespace testsupport;
using nlohmann::json;

namespace {

// Keys are paths relative to root with forward slashes, values are whole file contents, so two
// trees in different places compare with ==. For root "one", one/Maps/DM-T.unr gets the key
// "Maps/DM-T.unr". Folders are not recorded, so an empty one makes no difference. The iterator
// throws if root does not exist.
std::map<std::string, std::string> FilesUnder(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).generic_string()] = ReadFile(e.path());
    return files;
}

// A copy of the program beside a default project of its own: maps, code and
// textures by suffix, Engine denied, and a game folder holding B.u.
class CliArchiveCommandsTest : public ::testing::Test {
protected:
    // Runs once for the suite, so the tests share what is built here and must leave it unchanged.
    // The project is saved last because the file holds what was set up to then.
    static void SetUpTestSuite() {
        bin = std::make_unique<TempDir>();
        fs::copy_file(CliPath(), *bin / "modcrate-cli");
        // Adds the owner's execute bit and keeps the other permissions of the copy.
        fs::permissions(*bin / "modcrate-cli", fs::perms::owner_exec, fs::perm_options::add);
        WriteImportingPackage(*bin / "Game" / "System" / "B.u", {});
        CMcDoc defaults;
        AddSearchTypes(defaults);
        // Targets as in a release: the Unreal-compatible path mode uses them.
        for (const char* t : {"Maps", "Code", "Textures"}) {
            // The type is changed as a local copy, so it has no effect on the project until
            // ReplaceFileType hands it back.
            CMcFileType type = defaults.GetFileType(t);
            // Code goes to the folder System; the other two use their own name, so Maps goes to
            // Maps.
            type.SetTargetDir(std::string(t) == "Code" ? "System" : t);
            defaults.ReplaceFileType(t, type);
        }
        // Lower case here, while the map imports "Engine": the inspect test expects no finding for
        // it, so the deny list must match without regard to case.
        defaults.AddDeny("engine");
        defaults.SetDenySelect("engine", true);
        defaults.AddPath((*bin / "Game" / "System").string());
        defaults.SetPathSelect((*bin / "Game" / "System").string(), true);
        defaults.SaveProject((*bin / "modcrate.mcp").string());
    }
    static void TearDownTestSuite() { bin.reset(); }

    CommandResult Cli(const std::string& args) {
        return RunCommand("cd " + ShellQuote(dir.Path().string()) +
                          " && WINEPREFIX=/nonexistent HOME=\"$PWD\" " +
                          ShellQuote((*bin / "modcrate-cli").string()) + " " + args);
    }

    // A release: a map importing Engine (denied), A (in the release), B (in
    // the user's game folder) and Lost (nowhere); A; a text; a nested ZIP.
    void MakeRelease(const fs::path& zipPath) {
        // The sources stay in src after the ZIP is saved; the import test builds a second project
        // from them.
        WriteImportingPackage(dir / "src" / "DM-T.unr", {"Engine", "A", "B", "Lost"});
        WriteImportingPackage(dir / "src" / "A.utx", {});
        WriteFile(dir / "src" / "Readme.txt", "read me");
        CZip zip;
        // The order of the Add calls is the order the inspect test expects in "entries", where it
        // looks them up by index.
        zip.AddFile(CZipFlags(6), (dir / "src" / "DM-T.unr").string(), "Maps/DM-T.unr");
        zip.AddFile(CZipFlags(6), (dir / "src" / "A.utx").string(), "Textures/A.utx");
        zip.AddFile(CZipFlags(6), (dir / "src" / "Readme.txt").string(), "Help\\Readme.txt");
        // Two bytes are no complete ZIP, but that is enough: the entry is to be noted, not
        // unpacked.
        zip.AddMemory(CZipFlags(6), "PK", 2, "Extra/Old.zip");
        zip.Save(zipPath.string(), nullptr);
    }

    // Shared by the suite, whereas dir belongs to the fixture object, which GoogleTest makes anew
    // for each test.
    static std::unique_ptr<TempDir> bin;
    TempDir dir;
};
std::unique_ptr<TempDir> CliArchiveCommandsTest::bin;

TEST_F(CliArchiveCommandsTest, InspectListsEntriesPackagesAndWhatTheReleaseLacks) {
    MakeRelease(dir / "release.zip");
    CommandResult r = Cli("inspect --json release.zip nothing.zip");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const json top = json::parse(r.out);
    ExpectDocumentedKeys("inspect", top);
    ExpectDocumentedKeyOrder("inspect", r.out);
    EXPECT_EQ(top["schemaVersion"], 1);
    ASSERT_EQ(top["archives"].size(), 2u);
    const json& a = top["archives"][0];
    EXPECT_EQ(a["archive"], "release.zip");
    EXPECT_EQ(a["format"], "ZIP");
    EXPECT_TRUE(a["error"].is_null());
    const json& entries = a["entries"];
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0]["path"], "Maps/DM-T.unr");
    EXPECT_EQ(entries[0]["fileType"], "Maps");
    EXPECT_EQ(entries[1]["fileType"], "Textures");
    EXPECT_EQ(entries[2]["name"], "Help/Readme.txt");  // libarchive reads the "\\" of a ZIP as "/"
    EXPECT_EQ(entries[2]["path"], "Help/Readme.txt");
    EXPECT_EQ(entries[2]["size"], 7);
    EXPECT_TRUE(entries[2]["fileType"].is_null());
    EXPECT_TRUE(entries[2]["container"].is_null());
    EXPECT_EQ(entries[3]["note"], "Archive inside the archive, not unpacked");
    ASSERT_EQ(a["packages"].size(), 2u);
    EXPECT_EQ(a["packages"][0]["version"], 69);
    EXPECT_EQ(a["packages"][0]["imports"], json({"Engine", "A", "B", "Lost"}));
    EXPECT_EQ(a["check"]["passed"], false);
    // B only in the user's game folder, missing all the same; Lost is nowhere.
    const json& findings = a["check"]["findings"];
    ASSERT_EQ(findings.size(), 2u) << findings.dump();
    EXPECT_EQ(findings[0]["severity"], "error");
    EXPECT_EQ(findings[0]["kind"], "missingPackage");
    EXPECT_EQ(findings[0]["package"], "B");
    EXPECT_EQ(findings[0]["userHasIt"], true);
    EXPECT_EQ(findings[0]["location"], (*bin / "Game" / "System" / "B.u").string());
    EXPECT_EQ(findings[1]["severity"], "error");
    EXPECT_EQ(findings[1]["kind"], "missingPackage");
    EXPECT_EQ(findings[1]["package"], "Lost");
    EXPECT_EQ(findings[1]["userHasIt"], false);
    EXPECT_EQ(findings[1]["entries"], json({"Maps/DM-T.unr"}));
    EXPECT_EQ(findings[1]["message"], "Lost: not found; imported by Maps/DM-T.unr");
    EXPECT_NE(top["archives"][1]["error"].get<std::string>().find("nothing.zip"), std::string::npos);
    EXPECT_TRUE(top["archives"][1]["entries"].empty());

    r = Cli("inspect release.zip");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("Release check: 2 errors\n"
                         "  error: B: not found (the user has it, as " +
                         (*bin / "Game" / "System" / "B.u").string() +
                         "); imported by Maps/DM-T.unr\n"
                         "  error: Lost: not found; imported by Maps/DM-T.unr\n"),
              std::string::npos)
        << r.out;
}

TEST_F(CliArchiveCommandsTest, InspectsTheRealUmod) {
    MODCRATE_REQUIRE_CORPUS(corpus);
    const CommandResult r =
        Cli("inspect --json " + ShellQuote((corpus / "umod" / "DropStuff.umod").string()));
    const json a = json::parse(r.out)["archives"][0];
    EXPECT_EQ(a["format"], "UMOD");
    std::vector<std::string> paths;
    for (const json& e : a["entries"]) paths.push_back(e["path"]);
    EXPECT_EQ(paths,
              (std::vector<std::string>{"System/Manifest.ini", "System/Manifest.int", "System/DropStuff.int",
                                        "System/DropStuff.u", "Help/DropStuff_ReadMe.txt"}));
    ASSERT_EQ(a["packages"].size(), 1u);
    EXPECT_EQ(a["packages"][0]["path"], "System/DropStuff.u");
    EXPECT_EQ(a["entries"][3]["fileType"], "Code");
}

// A release imported into a new project and written again as ZIP holds
// the same entries, each once: files no type takes and a licence without
// extension included; a file named like a game's own package is kept,
// unchecked, and so left out.
TEST_F(CliArchiveCommandsTest, ImportKeepsTheWholeReleaseAndWritesItAgain) {
    MakeRelease(dir / "first.zip");
    {
        CZip zip;
        for (const char* name : {"Maps/DM-T.unr", "Textures/A.utx"})
            zip.AddFile(CZipFlags(6), (dir / "src" / fs::path(name).filename()).string(), name);
        zip.AddMemory(CZipFlags(6), "read me", 7, "Help/Readme.txt");
        zip.AddMemory(CZipFlags(6), "AGPL", 4, "LICENSE");
        zip.AddMemory(CZipFlags(6), "png", 3, "Help/Shots/shot.png");
        zip.AddMemory(CZipFlags(6), "[A]\r\nB=C\r\n", 10, "first.mcp");  // the release's own project
        WriteImportingPackage(dir / "src" / "Engine.u", {});
        zip.AddFile(CZipFlags(6), (dir / "src" / "Engine.u").string(), "System/Engine.u");
        fs::remove(dir / "first.zip");
        zip.Save((dir / "first.zip").string(), nullptr);
    }
    // inspect and import both keep the game's own package, so that the
    // check reports it.
    CommandResult r = Cli("inspect --json first.zip");
    std::vector<std::string> kinds;
    const json inspected = json::parse(r.out);
    for (const json& f : inspected["archives"][0]["check"]["findings"])
        if (f["entries"] == json::array({"System/Engine.u"})) kinds.push_back(f["kind"]);
    EXPECT_EQ(kinds, std::vector<std::string>{"gamePackage"}) << r.out;

    r = Cli("import first.zip out");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("System/Engine.u as Code (unchecked: one of the games' own packages)"),
              std::string::npos)
        << r.out;
    // The release's own first.mcp stays as it came.
    EXPECT_EQ(ReadFile(dir / "out" / "first.mcp"), "[A]\r\nB=C\r\n");
    CMcDoc project;
    project.LoadProject((dir / "out" / "first-import.mcp").string());
    EXPECT_EQ(project.GetInputs().size(), 7u);

    // The release lacks packages: written all the same.
    r = Cli("zip out/first-import.mcp two.zip --allow-errors");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const SArchiveReport original = ExtractArchive((dir / "first.zip").string(), (dir / "one").string());
    const SArchiveReport again = ExtractArchive((dir / "two.zip").string(), (dir / "two").string());
    EXPECT_EQ(again.RefusedCount(), 0u);  // no name twice
    fs::remove(dir / "one" / "System" / "Engine.u");
    EXPECT_EQ(FilesUnder(dir / "one"), FilesUnder(dir / "two"));
    EXPECT_EQ(again.items.size(), original.items.size() - 1);
}

// inspect checks the archive as it is: one file name in two folders is two
// entries, and a package outside its type's folder is pointed out.
TEST_F(CliArchiveCommandsTest, InspectComparesTheArchivesOwnEntryNames) {
    WriteImportingPackage(dir / "src" / "T.utx", {});
    CZip zip;
    zip.AddFile(CZipFlags(6), (dir / "src" / "T.utx").string(), "Textures/A/T.utx");
    zip.AddFile(CZipFlags(6), (dir / "src" / "T.utx").string(), "Textures/B/T.utx");
    zip.AddFile(CZipFlags(6), (dir / "src" / "T.utx").string(), "Other.utx");
    zip.Save((dir / "two.zip").string(), nullptr);
    const CommandResult r = Cli("inspect --json two.zip");
    std::vector<std::string> kinds;
    const json inspected = json::parse(r.out);
    for (const json& f : inspected["archives"][0]["check"]["findings"])
        if (f["kind"] != "unusedContent") kinds.push_back(f["kind"]);
    EXPECT_EQ(kinds, (std::vector<std::string>{"misplacedEntry", "misplacedEntry", "misplacedEntry"}))
        << r.out;
}

// Every real downloaded release (and the real UMOD) imported and written
// again as ZIP: each file back, byte for byte, each once.
TEST_F(CliArchiveCommandsTest, RealReleasesImportedAndWrittenAgain) {
    MODCRATE_REQUIRE_CORPUS(corpus);
    std::vector<fs::path> releases = {corpus / "umod" / "DropStuff.umod"};
    if (fs::is_directory(corpus / "releases"))
        for (const auto& e : fs::directory_iterator(corpus / "releases")) releases.push_back(e.path());
    for (const fs::path& release : releases) {
        SCOPED_TRACE(release.filename().string());
        const std::string name = ArchiveReleaseName(release.string());
        const CommandResult r =
            Cli("import " + ShellQuote(release.string()) + " " + ShellQuote("imp/" + name));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string project = "imp/" + name + "/" + name + ".mcp";
        // This suite's program has no data of the games' own files, so the
        // check misses their packages: what is written is the point here.
        const CommandResult written =
            Cli("zip " + ShellQuote(project) + " " + ShellQuote(name + ".zip") + " --allow-errors");
        ASSERT_EQ(written.exitCode, 0) << written.err;
        const SArchiveReport original = ExtractArchive(release.string(), (dir / "one" / name).string());
        const SArchiveReport again =
            ExtractArchive((dir / (name + ".zip")).string(), (dir / "two" / name).string());
        EXPECT_EQ(again.RefusedCount(), 0u);
        auto expected = FilesUnder(dir / "one" / name);
        // A UMOD's manifests are its installer's, not the release's.
        expected.erase("System/Manifest.ini");
        expected.erase("System/Manifest.int");
        EXPECT_EQ(FilesUnder(dir / "two" / name), expected);
    }
}

// An import that fails at any step leaves the folder and the project as
// they were; an entry named with a line break is refused by its name.
TEST_F(CliArchiveCommandsTest, ImportIsAllOrNothing) {
    MakeRelease(dir / "first.zip");
    WriteFile(dir / "busy" / "Textures" / "A.utx", "mine");
    struct Case {
        const char* args;
        const char* error;  // on standard error
        const char* folder;
    };
    const Case cases[] = {
        {"import first.zip out no/such/folder/p.mcp --new", "No such file or directory", "out"},
        {"import first.zip busy", "A.utx: File exists", "busy"},
        {"import first.zip out out/Maps/DM-T.unr --new", "A file of the release: name another project",
         "out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto before =
            fs::exists(dir / c.folder) ? FilesUnder(dir / c.folder) : std::map<std::string, std::string>{};
        const CommandResult r = Cli(c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        if (before.empty())
            EXPECT_FALSE(fs::exists(dir / c.folder));
        else
            EXPECT_EQ(FilesUnder(dir / c.folder), before);
    }

    CZip zip;
    zip.AddMemory(CZipFlags(6), "x", 1, "Help/line\nbreak.txt");
    zip.AddMemory(CZipFlags(6), "y", 1, "Help/fine.txt");
    zip.Save((dir / "odd.zip").string(), nullptr);
    const CommandResult r = Cli("import odd.zip odd");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Control character in the name, not unpacked"), std::string::npos) << r.err;
    EXPECT_EQ(FilesUnder(dir / "odd").count("Help/fine.txt"), 1u);
    EXPECT_TRUE(fs::exists(dir / "odd" / "odd.mcp"));
}

// A UMOD's own manifests are its installer's data: not inputs, but their
// settings become the project's, and a UMOD written again does what the
// first did to the game's ini files.
TEST_F(CliArchiveCommandsTest, ImportedUmodManifestsFillTheSettings) {
    CZipStreamUmod umod;
    // As the games' own tools write them: the requirement is named by Requires=.
    const std::string ini =
        "[Setup]\r\nProduct=Flags\r\nVersion=102\r\nRequires=UnrealTournament400Requirement\r\n"
        "Group=umodINIGroup\r\n"
        "[UnrealTournament400Requirement]\r\nProduct=UnrealTournament\r\nVersion=400\r\n"
        "[umodINIGroup]\r\nAddIni=UnrealTournament.ini,Engine.GameEngine.ServerPackages=Flags\r\n"
        "AddIni=User.ini,Flags.Options.Size=2\r\n";
    const std::string local = "[Setup]\r\nDeveloper=Ann Author\r\nProductURL=https://ann.example.org/\r\n";
    const std::string map =
        ReadFile((WriteImportingPackage(dir / "src" / "DM-F.unr", {}), dir / "src" / "DM-F.unr"));
    umod.AddMemory(ini.data(), static_cast<std::int64_t>(ini.size()), "System\\Manifest.ini", 3);
    umod.AddMemory(local.data(), static_cast<std::int64_t>(local.size()), "System\\Manifest.int", 3);
    umod.AddMemory(map.data(), static_cast<std::int64_t>(map.size()), "Maps\\DM-F.unr", 0);
    std::string bytes(std::size_t{1} << 16, '\0'), packed;
    while (!umod.IsEof()) packed.append(bytes.data(), umod.Read(bytes.data(), bytes.size()));
    WriteFile(dir / "Flags.umod", packed);

    const CommandResult r = Cli("import Flags.umod flags");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    CMcDoc project;
    project.LoadProject((dir / "flags" / "Flags.mcp").string());
    EXPECT_EQ(InputPaths(project),
              (std::vector<std::string>{(dir / "flags" / "Maps" / "DM-F.unr").string()}));
    EXPECT_EQ(project.GetUmodProductName(), "Flags");
    EXPECT_EQ(project.GetUmodProductVer(), 102);
    EXPECT_EQ(project.GetUmodUtVer(), 400);
    EXPECT_EQ(project.GetReadmeName(), "Ann Author");
    EXPECT_EQ(project.GetReadmeWebsite(), "https://ann.example.org/");
    EXPECT_EQ(project.GetUmodAddIni(),
              "UnrealTournament.ini,Engine.GameEngine.ServerPackages=Flags\nUser.ini,Flags.Options.Size=2\n");

    const CommandResult again = Cli("umod flags/Flags.mcp Again.umod");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    std::string problem;
    const std::vector<UmodFile> files = ReadUmod(ReadFile(dir / "Again.umod"), &problem);
    ASSERT_EQ(problem, "");
    ASSERT_FALSE(files.empty());
    const std::string& manifest = files[0].data;
    EXPECT_NE(manifest.find("Group=ContentGroup\r\nGroup=IniGroup\r\n"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("\r\n[IniGroup]\r\n"
                            "AddIni=UnrealTournament.ini,Engine.GameEngine.ServerPackages=Flags\r\n"
                            "AddIni=User.ini,Flags.Options.Size=2\r\n"),
              std::string::npos)
        << manifest;
}

}  // namespace

// With the game folder given, a native install or a server folder, lint and
// deps on a project and inspect on its release say the same of a package
// only that folder holds: missing, and the user has it.
TEST_F(CliArchiveCommandsTest, LintAndInspectAgreeOnAPackageTheUserHas) {
    WriteImportingPackage(dir / "src" / "DM-U.unr", {"Engine", "Mine"});
    CZip zip;
    zip.AddFile(CZipFlags(6), (dir / "src" / "DM-U.unr").string(), "Maps/DM-U.unr");
    zip.Save((dir / "release.zip").string(), nullptr);
    ASSERT_EQ(Cli("add --new p.mcp src/DM-U.unr").exitCode, 0);
    const std::string ini =
        "[Core.System]\nPaths=../System/*.u\nPaths=../Maps/*.unr\nPaths=../Textures/*.utx\n";
    WriteFile(dir / ".utpg" / "System" / "UnrealTournament.ini", ini);
    WriteImportingPackage(dir / ".utpg" / "Textures" / "Mine.utx", {});
    WriteFile(dir / "server" / "System" / "UnrealTournament.ini", ini);
    WriteImportingPackage(dir / "server" / "Textures" / "Mine.utx", {});
    for (const char* game : {".utpg", "server/System"}) {
        SCOPED_TRACE(game);
        const std::string root = game == std::string(".utpg") ? ".utpg" : "server";
        const std::string location = (dir / root / "Textures" / "Mine.utx").string();
        const std::string option = std::string(" --json --game ") + game;
        CommandResult r = Cli("lint p.mcp" + option);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        const json lint = json::parse(r.out);
        EXPECT_EQ(lint["game"], "ut99");
        ASSERT_EQ(lint["findings"].size(), 1u) << r.out;
        r = Cli("inspect release.zip" + option);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        const json inspect = json::parse(r.out)["archives"][0]["check"];
        EXPECT_EQ(inspect["game"], "ut99");
        ASSERT_EQ(inspect["findings"].size(), 1u) << r.out;
        for (const json& finding : {lint["findings"][0], inspect["findings"][0]}) {
            EXPECT_EQ(finding["kind"], "missingPackage");
            EXPECT_EQ(finding["package"], "Mine");
            EXPECT_EQ(finding["userHasIt"], true);
            EXPECT_EQ(finding["location"], location);
        }
        r = Cli("deps p.mcp" + option);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        const json deps = json::parse(r.out);
        ASSERT_EQ(deps["missing"].size(), 1u) << r.out;
        EXPECT_EQ(deps["missing"][0]["package"], "Mine");
        EXPECT_EQ(deps["missing"][0]["userHasIt"], true);
        EXPECT_EQ(deps["missing"][0]["location"], location);
    }
    // Without the option, the native install in the home folder is found.
    CommandResult r = Cli("lint p.mcp --json");
    EXPECT_EQ(json::parse(r.out)["findings"][0]["location"],
              (dir / ".utpg" / "Textures" / "Mine.utx").string());
    r = Cli("lint p.mcp --game src");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("src: Not a game folder"), std::string::npos) << r.err;
}

// import --game makes the folder the new project's game folder; a folder
// that is none refuses the import before anything is unpacked.
TEST_F(CliArchiveCommandsTest, ImportKeepsTheGameFolderInTheProject) {
    MakeRelease(dir / "release.zip");
    WriteFile(dir / "ut" / "System" / "UnrealTournament.ini", "[Core.System]\nPaths=../System/*.u\n");
    CommandResult r = Cli("import release.zip bad --game src");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Not a game folder"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "bad"));
    r = Cli("import release.zip out --game ut");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    CMcDoc project;
    project.LoadProject((dir / "out" / "release.mcp").string());
    EXPECT_EQ(project.GetGameFolder(), (dir / "ut").string());
}
