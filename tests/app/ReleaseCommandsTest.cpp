// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli zip, gzip, umod and readme, run as the built program; the
// archives are checked with the common archive tools and the UMOD reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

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

// The names in a folder that start with '.': temporary files left behind.
std::vector<std::string> HiddenFiles(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string()[0] == '.') names.push_back(entry.path().filename().string());
    return names;
}

// modcrate-cli run in the background, with the signals at their defaults;
// its standard output and error go to files in a folder of its own.
class Child {
public:
    explicit Child(const std::vector<std::string>& args) {
        std::vector<std::string> all{CliPath().string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, (logs / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&files, 2, (logs / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        if (posix_spawn(&pid_, argv[0], &files, &attr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attr);
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait();
        }
    }
    pid_t Pid() const { return pid_; }
    // The exit status, or 1000 + the signal that ended the child.
    int Wait() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }
    std::string Err() const { return ReadFile(logs / "err"); }

private:
    TempDir logs;
    pid_t pid_ = -1;
};

// Waits up to half a minute for ready to hold.
bool WaitFor(const std::function<bool()>& ready) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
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
    CommandResult r = Cli("paths --new p.mcp add " + ShellQuote(game.string()));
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

// The failure names the output whole, whatever its name holds: " : " is
// what joins the parts of an error's message, but not the parts of this name.
TEST_F(ReleaseCommandsTest, AFailedWriteNamesAnOutputHoldingTheSeparatorWhole) {
    UseCopyOfProgram();
    MakeSmallProject(1000);
    fs::create_directory(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const std::string asNobody = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    for (const std::string command : {"zip a : b.zip", "gzip a : b.tar.gz", "umod a : b.umod"}) {
        const std::size_t space = command.find(' ');
        const std::string output = (dir / "locked" / command.substr(space + 1)).string();
        const CommandResult r = Cli(command.substr(0, space) + " p.mcp " + ShellQuote(output), asNobody);
        EXPECT_EQ(r.exitCode, 1) << command;
        const std::string line =
            "modcrate-cli " + command.substr(0, space) + ": " + output + ": Permission denied\n";
        EXPECT_NE(("\n" + r.err).find("\n" + line), std::string::npos) << r.err;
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

// Outputs a release must never replace, with --force or without; and
// names that the command does not write.
TEST_F(ReleaseCommandsTest, OutputsThatMustNotBeReplacedAreRefused) {
    WriteFile(dir / "in" / "old.zip", "an input");
    WriteFile(dir / "in" / "Tune.ogg", "x");
    {
        CMcDoc doc;
        CMcFileType type;
        type.SetName("Archives");
        type.SetRules("Suffix .zip");
        type.SetSelect(true);
        doc.AddFileType(type);
        doc.AddInput((dir / "in" / "old.zip").string());
        doc.SaveProject((dir / "p.mcp").string());
        doc.SaveProject((dir / "project.tar").string());
    }
    ASSERT_EQ(Cli("add p.mcp in/Tune.ogg").exitCode, 0);
    fs::create_directory(dir / "folder.zip");
    fs::create_directory_symlink("folder.zip", dir / "linked-folder.zip");
    fs::create_symlink("/dev/null", dir / "device.zip");
    fs::create_symlink("nowhere", dir / "dangling.zip");
    fs::create_symlink("in/old.zip", dir / "alias.zip");
    const std::string project = ReadFile(dir / "p.mcp");
    const struct {
        std::string command;
        std::string reason;
    } cases[] = {
        {"zip p.mcp folder.zip --force", "folder.zip: Is a directory"},
        {"zip p.mcp linked-folder.zip --force", "linked-folder.zip: Is a directory"},
        {"zip p.mcp device.zip --force", "device.zip: Not a regular file"},
        {"zip p.mcp in/old.zip --force", "old.zip: This is an input of the project"},
        {"zip p.mcp alias.zip --force", "alias.zip: This is an input of the project"},
        {"gzip project.tar project.tar --force", "project.tar: This is the project file"},
        {"zip p.mcp dangling.zip", "dangling.zip: File exists (use --force to replace it)"},
        {"zip p.mcp out.tar.bz2", "out.tar.bz2: Wrong extension: zip writes .zip"},
        {"gzip p.mcp out.zip", "out.zip: Wrong extension: gzip writes .tar.gz, .tgz or .tar"},
        {"umod p.mcp out.tar.gz",
         "out.tar.gz: Wrong extension: umod writes .umod.zip, .ut2mod.zip, .umod.gz, .ut2mod.gz, .umod or "
         ".ut2mod"},
    };
    for (const auto& c : cases) {
        const CommandResult r = Cli(c.command);
        EXPECT_EQ(r.exitCode, 1) << c.command;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.command << ": " << r.err;
    }
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir / "folder.zip")));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.zip"));
    EXPECT_EQ(ReadFile(dir / "in" / "old.zip"), "an input");
    EXPECT_EQ(ReadFile(dir / "p.mcp"), project);
    EXPECT_FALSE(fs::exists(dir / "out.tar.bz2"));
    EXPECT_EQ(HiddenFiles(dir.Path()), std::vector<std::string>{});
}

TEST_F(ReleaseCommandsTest, ForceKeepsTheOldArchiveWhenTheJobFails) {
    MakeSmallProject(200000);
    WriteFile(dir / "out.zip", "old archive");
    const CommandResult r = Cli("zip p.mcp out.zip --force", "ulimit -f 40; ");
    EXPECT_EQ(r.exitCode, 1);
    // The message names the file being written, not a temporary name.
    EXPECT_EQ(r.err, "modcrate-cli zip: " + (dir / "out.zip").string() + ": File too large\n");
    EXPECT_EQ(ReadFile(dir / "out.zip"), "old archive");
    EXPECT_EQ(HiddenFiles(dir.Path()), std::vector<std::string>{});
}

TEST_F(ReleaseCommandsTest, TheReleaseCheckRunsFirstAndAnErrorRefusesTheRelease) {
    MakeSmallProject(100);
    WriteFile(dir / "in" / "Gone.ogg", "y");
    ASSERT_EQ(Cli("add p.mcp in/Gone.ogg").exitCode, 0);
    fs::remove(dir / "in" / "Gone.ogg");
    const std::string finding = "error: " + (dir / "in" / "Gone.ogg").string() + ": No such file; left out\n";
    const auto findings = [&](const std::string& command) {
        return "modcrate-cli " + command + ": Game: unknown (no package)\nmodcrate-cli " + command + ": " +
               finding;
    };
    const struct {
        std::string command;
        int exitCode;
        std::string refusal;  // after the findings
    } cases[] = {
        {"zip p.mcp a.zip", 1,
         ": Not written: the release check found 1 error (--allow-errors writes anyway)\n"},
        {"gzip p.mcp b.tar --strict", 1, ": Not written: the release check found 1 error (--strict)\n"},
        {"zip p.mcp c.zip --allow-errors", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const CommandResult r = Cli(c.command);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        const std::string name = c.command.substr(0, c.command.find(' '));
        const std::string out = c.command.substr(c.command.find(".mcp ") + 5, 5);
        EXPECT_EQ(r.err, findings(name) + (c.refusal.empty() ? ""
                                                             : "modcrate-cli " + name + ": " +
                                                                   (dir / out).string() + c.refusal));
        EXPECT_EQ(fs::exists(dir / out), c.exitCode == 0);
    }
    CommandResult r = Cli("zip p.mcp c.zip --allow-errors --strict");
    EXPECT_EQ(r.exitCode, 2) << r.err;
    // Bound for standard output, the refusal names it, not the file it goes through.
    r = Cli("zip p.mcp - >stream.zip");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, findings("zip") +
                         "modcrate-cli zip: standard output: Not written: the release check found 1 error "
                         "(--allow-errors writes anyway)\n");
    // A UMOD package takes the unchecked inputs too.
    ASSERT_EQ(Cli("uncheck p.mcp in/Gone.ogg").exitCode, 0);
    EXPECT_EQ(Cli("zip p.mcp f.zip --strict").exitCode, 0);
    r = Cli("umod p.mcp d.umod --strict");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("modcrate-cli umod: " + finding), std::string::npos) << r.err;

    // An input that is there but no regular file is not left out: the
    // release is refused, with one message.
    ASSERT_EQ(::mkfifo((dir / "in" / "Gone.ogg").c_str(), 0644), 0);
    r = Cli("umod p.mcp e.umod");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "modcrate-cli umod: " + (dir / "in" / "Gone.ogg").string() + ": Not a regular file\n");
    EXPECT_FALSE(fs::exists(dir / "e.umod"));

    // Two inputs that the ZIP's path names make one entry: with full path
    // names they stay apart.
    ASSERT_EQ(Cli("remove p.mcp in/Gone.ogg").exitCode, 0);
    WriteFile(dir / "other" / "Song.ogg", "z");
    WriteFile(dir / "in" / "song.OGG", "z");
    ASSERT_EQ(Cli("add p.mcp other/Song.ogg in/song.OGG").exitCode, 0);
    r = Cli("zip p.mcp e.zip --strict");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("become the same entry"), std::string::npos) << r.err;
    ASSERT_EQ(Cli("set p.mcp ZipSettings.PathMode=1").exitCode, 0);
    r = Cli("zip p.mcp e.zip --strict");
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// The signal comes once the archive is being written; the job ends through
// its cancel flag and takes its partial output with it.
TEST_F(ReleaseCommandsTest, AnInterruptCancelsTheReleaseAndLeavesNoOutput) {
    MakeSmallProject(64 << 20);
    const std::string project = (dir / "p.mcp").string();
    const std::string output = (dir / "out.zip").string();
    const struct {
        int signal;
        int exitCode;
        bool oldArchive;
    } cases[] = {{SIGINT, 130, false}, {SIGTERM, 143, true}};
    for (const auto& c : cases) {
        if (c.oldArchive) WriteFile(output, "old archive");
        Child child({"zip", project, output, "--force"});
        ASSERT_GT(child.Pid(), 0);
        const bool writing = WaitFor([&] {
            for (const auto& entry : fs::directory_iterator(dir.Path()))
                if (std::error_code ec; entry.path().filename().string().rfind(".out.zip.", 0) == 0 &&
                                        fs::file_size(entry.path(), ec) > 0 && !ec)
                    return true;
            return false;
        });
        ASSERT_TRUE(writing) << child.Err();
        kill(child.Pid(), c.signal);
        EXPECT_EQ(child.Wait(), c.exitCode) << c.signal;
        EXPECT_NE(child.Err().find("modcrate-cli zip: Cancelled\n"), std::string::npos) << child.Err();
        if (c.oldArchive)
            EXPECT_EQ(ReadFile(output), "old archive");
        else
            EXPECT_FALSE(fs::exists(output));
        EXPECT_EQ(HiddenFiles(dir.Path()), std::vector<std::string>{});
    }
}

// OUT "-": the archive goes to standard output, here a pipe that cannot
// seek, and the archive tools read it as they read the file written by name.
TEST_F(ReleaseCommandsTest, DashWritesTheArchiveToStandardOutput) {
    MakeSmallProject(3000);
    fs::create_directory(dir / "tmp");
    const struct {
        std::string command;
        std::string file;          // the same release written by name
        std::string listCommand;   // lists an archive's entries
        std::string checkCommand;  // exits 0 for a sound archive
    } cases[] = {
        {"zip", "o.zip", "unzip -Z1", "unzip -tq"},
        {"zip", "o.zip", "bsdtar -tf", "7z t"},
        {"gzip", "o.tar.gz", "bsdtar -tf", "gzip -t"},
    };
    for (const auto& c : cases) {
        if (!fs::exists(dir / c.file)) {
            ASSERT_EQ(Cli(c.command + " p.mcp " + c.file).exitCode, 0) << c.file;
        }
        const std::string piped = "piped-" + c.file;
        Run("{ TMPDIR=tmp " + ShellQuote(program.string()) + " " + c.command +
            " p.mcp - 2>err.txt; echo $? >status.txt; } | cat >" + piped);
        EXPECT_EQ(ReadFile(dir / "status.txt"), "0\n") << c.command << ": " << ReadFile(dir / "err.txt");
        EXPECT_EQ(ReadFile(dir / "err.txt").rfind("standard output: ", 0), 0u) << ReadFile(dir / "err.txt");
        const CommandResult check = Run(c.checkCommand + " " + piped);
        EXPECT_EQ(check.exitCode, 0) << c.checkCommand << ": " << check.out << check.err;
        EXPECT_EQ(Run(c.listCommand + " " + piped).out, Run(c.listCommand + " " + c.file).out)
            << c.listCommand;
        // The temporary file is gone.
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    }
    // A plain UMOD package too, the same as one written under the name the
    // stream's temporary file has (the manifest names the package). A readme
    // without the time of writing: the two are written in different seconds.
    ASSERT_EQ(Cli("set p.mcp ReadmeTemplate.Text=Fixed").exitCode, 0);
    ASSERT_EQ(Cli("umod p.mcp release.umod").exitCode, 0);
    const CommandResult umod = Cli("umod p.mcp - > piped.umod");
    EXPECT_EQ(umod.exitCode, 0) << umod.err;
    EXPECT_EQ(ReadFile(dir / "piped.umod"), ReadFile(dir / "release.umod"));
}
