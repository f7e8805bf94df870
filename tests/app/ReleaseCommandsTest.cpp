// modcrate-cli zip, gzip, umod and readme, run as the built program; the
// archives are checked with the common archive tools and the UMOD reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include "GeneratedBytes.h"
#include "TestSupport.h"
#include "UmodReader.h"
#include "project/McDoc.h"

using namespace testsupport;

namespace {

bool HasLine(const std::string& text, const std::string& line) {
    return ("\r\n" + text).find("\r\n" + line + "\r\n") != std::string::npos;
}

std::vector<UmodFile> ReadPackage(const std::string& bytes) {
    std::string problem;
    auto files = ReadUmod(bytes, &problem);
    EXPECT_EQ(problem, "");
    return files;
}

class ReleaseCommandsTest : public ::testing::Test {
protected:
    CommandResult Run(const std::string& command) {
        return RunCommand("cd " + ShellQuote(dir.Path().string()) + " && " + command);
    }
    CommandResult Cli(const std::string& args, const std::string& prefix = "") {
        return Run(prefix + ShellQuote(program.string()) + " " + args);
    }
    // Runs the program from a copy in the test's folder, with its default project.
    void UseCopyOfProgram() {
        fs::create_directory(dir / "bin");
        fs::copy_file(CliPath(), dir / "bin" / "modcrate-cli");
        fs::copy_file(CliPath().parent_path() / "modcrate.mcp", dir / "bin" / "modcrate.mcp");
        program = dir / "bin" / "modcrate-cli";
    }
    // A project of one incompressible file of the given size.
    void MakeSmallProject(std::size_t size) {
        WriteFile(dir / "in" / "Tune.ogg", NoiseBytes(size));
        ASSERT_EQ(Cli("new p.mcp").exitCode, 0);
        const CommandResult r = Cli("add p.mcp in/Tune.ogg");
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    TempDir dir;
    fs::path program = CliPath();
};

}  // namespace

TEST_F(ReleaseCommandsTest, CorpusMapWithItsPackagesInEveryRelease) {
    MODCRATE_REQUIRE_CORPUS(corpus);
    const fs::path game = corpus / "ut2004";
    CommandResult r = Cli("paths p.mcp add " + ShellQuote(game.string()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = Cli("add p.mcp " + ShellQuote((game / "Maps/DM-2PP.ut2").string()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_NE(r.out.find("StaticMeshes/tablechairs.usx"), std::string::npos) << r.out;
    {
        CMcDoc doc;
        doc.LoadProject((dir / "p.mcp").string());
        doc.SetReadmeText(
            "<!--?GameTitle-->|<!--?EnterText-->|<!--?MapFile-->|<!--?FileDate-->|<!--?Year-->\n"
            "<!--?Author-->|<!--?Email-->|<!--?Website-->|<!--?ReadmeFileName-->\n"
            "<!--?Today-->");
        doc.SetReadmeName("Ann Author");
        doc.SetReadmeEmail("ann@example.org");
        doc.SetReadmeWebsite("http://ann.example.org/");
        doc.SetZipComment("Zip comment\n");
        doc.SetGZipComment("Tar readme\n");
        doc.SetZipPathMode(1);  // full paths; a TAR name could pass its 99 characters
        doc.SetGZipPathMode(2);
        doc.SaveProject((dir / "p.mcp").string());
    }
    const std::string map = (game / "Maps/DM-2PP.ut2").string();
    const std::string meshes = (game / "StaticMeshes/tablechairs.usx").string();

    const CommandResult readme = Cli("readme p.mcp");
    ASSERT_EQ(readme.exitCode, 0) << readme.err;
    EXPECT_EQ(readme.out.rfind("2PP|Matt's First Map|DM-2PP.ut2|", 0), 0u) << readme.out;
    EXPECT_NE(readme.out.find("\r\nAnn Author|ann@example.org|http://ann.example.org/|DM-2PP.txt\r\n"),
              std::string::npos)
        << readme.out;
    EXPECT_EQ(Cli("readme p.mcp --name").out, "DM-2PP.txt\n");
    // The clock's line may differ between two runs.
    const auto sameReadme = [&](const std::string& text) {
        const auto stable = [](const std::string& t) { return t.substr(0, t.rfind("\r\n", t.size() - 3)); };
        EXPECT_EQ(stable(text), stable(readme.out));
        EXPECT_EQ(text.size(), readme.out.size());
    };

    r = Cli("zip p.mcp out.zip");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("3 entries"), std::string::npos) << r.out;
    EXPECT_EQ(Run("unzip -tq out.zip").exitCode, 0);
    EXPECT_EQ(Run("7z t out.zip").exitCode, 0);
    EXPECT_EQ(Run("unzip -Z1 out.zip").out, map.substr(1) + "\n" + meshes.substr(1) + "\nDM-2PP.txt\n");
    sameReadme(Run("unzip -p out.zip DM-2PP.txt").out);
    EXPECT_NE(Run("unzip -z out.zip").out.find("Zip comment"), std::string::npos);

    r = Cli("gzip p.mcp out.tar.gz");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Run("7z t out.tar.gz").exitCode, 0);
    EXPECT_EQ(Run("bsdtar -tf out.tar.gz").out, "DM-2PP.ut2\ntablechairs.usx\nDM-2PP.txt\nReadmeTar.txt\n");
    sameReadme(Run("bsdtar -xOf out.tar.gz DM-2PP.txt").out);
    EXPECT_EQ(Run("bsdtar -xOf out.tar.gz ReadmeTar.txt").out, "Tar readme\n");

    r = Cli("umod p.mcp out.ut2mod");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto files = ReadPackage(ReadFile(dir / "out.ut2mod"));
    std::vector<std::string> names;
    for (const UmodFile& f : files) names.push_back(f.name);
    ASSERT_EQ(names,
              (std::vector<std::string>{"System\\Manifest.ini", "System\\Manifest.int", "Maps\\DM-2PP.ut2",
                                        "StaticMeshes\\tablechairs.usx", "Help\\DM-2PP.txt"}));
    const std::string& ini = files[0].data;
    EXPECT_TRUE(HasLine(ini, "Copy=(Src=System\\Manifest.ini,Master=System\\Manifest.ini,Size=" +
                                 std::to_string(ini.size()) + ",Flags=3)"))
        << ini;
    EXPECT_TRUE(HasLine(ini, "File=(Src=Maps\\DM-2PP.ut2,Size=" + std::to_string(fs::file_size(map)) + ")"));
    EXPECT_TRUE(HasLine(
        ini, "File=(Src=StaticMeshes\\tablechairs.usx,Size=" + std::to_string(fs::file_size(meshes)) + ")"));
    EXPECT_TRUE(HasLine(ini, "File=(Src=Help\\DM-2PP.txt,Size=" + std::to_string(readme.out.size()) + ")"));
    EXPECT_TRUE(HasLine(ini, "Archive=out.ut2mod"));
    EXPECT_TRUE(HasLine(ini, "Product=UT2003"));
    EXPECT_TRUE(HasLine(files[1].data, "LocalProduct=2PP"));  // the product name defaults to the map's title
    EXPECT_EQ(files[2].data, ReadFile(map));
    sameReadme(files[4].data);
}

TEST_F(ReleaseCommandsTest, TheOutputNameChoosesTheContainerForThisRunOnly) {
    MakeSmallProject(3000);
    const std::string project = ReadFile(dir / "p.mcp");
    const struct {
        std::string command;
        std::string output;
        std::string magic;  // at the start of the file; "" for a UMOD package as is
    } cases[] = {
        {"zip", "o.zip", "PK"},   {"gzip", "o.tar.gz", "\x1f\x8b"},  {"gzip", "o.tar", "Music/Tune.ogg"},
        {"umod", "o.umod", ""},   {"umod", "o.umod.gz", "\x1f\x8b"}, {"umod", "o.ut2mod.zip", "PK"},
        {"umod", "o.UT2MOD", ""},
    };
    for (const auto& c : cases) {
        const CommandResult r = Cli(c.command + " p.mcp " + c.output);
        ASSERT_EQ(r.exitCode, 0) << c.output << ": " << r.err;
        EXPECT_EQ(r.out.rfind((dir / c.output).string() + ": ", 0), 0u) << r.out;
        const std::string bytes = ReadFile(dir / c.output);
        if (c.magic.empty())
            ReadPackage(bytes);
        else
            EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic) << c.output;
    }
    EXPECT_EQ(Run("gzip -dc o.umod.gz > unpacked.umod").exitCode, 0);
    ReadPackage(ReadFile(dir / "unpacked.umod"));
    EXPECT_EQ(Run("unzip -Z1 o.ut2mod.zip").out, "o.ut2mod\n");
    EXPECT_EQ(ReadFile(dir / "p.mcp"), project);
}

TEST_F(ReleaseCommandsTest, AnExistingOutputIsReplacedOnlyWithForce) {
    MakeSmallProject(100);
    WriteFile(dir / "out.zip", "old");
    CommandResult r = Cli("zip p.mcp out.zip");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("File exists (use --force to replace it)"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(dir / "out.zip"), "old");
    r = Cli("zip p.mcp out.zip --force");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "out.zip").substr(0, 2), "PK");
}

TEST_F(ReleaseCommandsTest, AFailedWriteReportsWhyAndLeavesNothing) {
    UseCopyOfProgram();  // where any user may run it
    MakeSmallProject(200000);
    fs::create_directory(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_all, fs::perm_options::remove);
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::add);
    // Permissions do not bind the superuser: run as nobody then.
    const std::string asNobody = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const struct {
        std::string prefix;
        std::string folder;
        std::string reason;
    } failures[] = {
        {"ulimit -f 40; ", "", "File too large"},
        {asNobody, "locked/", "Permission denied"},
    };
    const std::pair<std::string, std::string> commands[] = {
        {"zip", "out.zip"},   {"gzip", "out.tar.gz"},  {"gzip", "out.tar"},
        {"umod", "out.umod"}, {"umod", "out.umod.gz"}, {"umod", "out.umod.zip"},
    };
    for (const auto& f : failures) {
        for (const auto& [command, output] : commands) {
            const std::string path = f.folder + output;
            const CommandResult r = Cli(command + " p.mcp " + path, f.prefix);
            EXPECT_EQ(r.exitCode, 1) << path << " " << f.reason;
            EXPECT_NE(r.err.find(f.reason), std::string::npos) << path << ": " << r.err;
            EXPECT_FALSE(fs::exists(dir / path)) << path;
        }
    }
}

TEST_F(ReleaseCommandsTest, ReadmeOfAnEmptyTemplatePrintsNothing) {
    MakeSmallProject(10);
    {
        CMcDoc doc;
        doc.LoadProject((dir / "p.mcp").string());
        doc.SetReadmeText("");
        doc.SaveProject((dir / "p.mcp").string());
    }
    const CommandResult r = Cli("readme p.mcp");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("no readme"), std::string::npos) << r.err;
}
