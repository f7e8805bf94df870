// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// What modcrate-cli tells the user: the help of the program and of each
// command, error messages, texts from packages, and the picture commands'
// file names; run as the built program.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "PackageBuilder.h"
#include "ProjectFixtures.h"
#include "TestSupport.h"

using namespace testsupport;

namespace {

// GoogleTest builds a fresh fixture for each test, so each one starts in an empty folder of its
// own and no project or picture carries over.
class CliMessagesTest : public ::testing::Test {
protected:
    // args goes to the shell unquoted, which lets a test add redirections such as "< DM-T.unr", so
    // a name with spaces or special characters must come through ShellQuote. The command runs
    // inside the test's folder, so messages show relative names just as they were given.
    // WINEPREFIX points into that folder to keep the user's own Wine prefix out of the results.
    CommandResult Cli(const std::string& args) {
        return RunCommand("cd " + ShellQuote(dir.Path().string()) +
                          " && WINEPREFIX=" + ShellQuote((dir / "prefix").string()) + " " +
                          ShellQuote(CliPath().string()) + " " + args);
    }
    // An absolute path, not quoted for the shell, so that it also serves in the expected messages.
    std::string P(const std::string& name) const { return (dir / name).string(); }

    TempDir dir;
};

void ExpectLinesWithin80Columns(const std::string& text, const std::string& what) {
    std::istringstream lines(text);
    // size() counts bytes, so a character outside ASCII would count as more than one column.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << what << ": " << line;
}

// The first mipmap of a texture as stored after its properties.
std::string Mipmap(const std::string& texels, std::uint32_t width, std::uint32_t height) {
    // The stored size comes from texels itself, but width and height are taken on trust: the
    // caller must pass as many bytes as they and the format need, such as 4 bytes for 1x2 at two
    // bytes per texel.
    return std::string(1, '\x01') + Le32(0) + CompactIndex(static_cast<std::int32_t>(texels.size())) +
           texels + Le32(width) + Le32(height) + std::string(2, '\x05');
}

}  // namespace

TEST_F(CliMessagesTest, EachCommandHasItsOwnHelpWithinEightyColumns) {
    const CommandResult help = Cli("--help");
    EXPECT_EQ(help.exitCode, 0);
    ExpectLinesWithin80Columns(help.out, "--help");
    // By shell convention 130 and 143 are 128 plus the signal number: SIGINT is 2 and SIGTERM is
    // 15.
    for (const char* text : {"WINEPREFIX", "--verbose", "130", "143"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;

    // The commands are read from the help itself, so a newly listed command is checked below
    // without a change here. The 10 skips "Commands:\n", and the list ends at the first empty
    // line.
    std::vector<std::string> commands;
    std::istringstream lines(help.out.substr(help.out.find("Commands:\n") + 10));
    // A command's line is indented by two spaces; a third space marks a continuation line, which
    // is skipped. From "  zip PROJECT" the name runs from index 2 to the space at 5, giving "zip".
    for (std::string line; std::getline(lines, line) && !line.empty();)
        if (line[2] != ' ') commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    // Without these known names, a list parsed as empty would let the loop below pass without
    // checking anything.
    for (const char* command : {"set", "get", "check", "uncheck", "deps", "zip", "textures"})
        EXPECT_NE(std::find(commands.begin(), commands.end(), command), commands.end()) << command;
    for (const std::string& command : commands) {
        const CommandResult r = Cli("help " + command);
        EXPECT_EQ(r.exitCode, 0) << command;
        // rfind with position 0 matches only at the start of the text, and the space after the
        // name makes it match as a whole word.
        EXPECT_EQ(r.out.rfind("Usage: modcrate-cli " + command + " ", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("Exit status:"), std::string::npos) << command;
        ExpectLinesWithin80Columns(r.out, command);
        EXPECT_EQ(Cli(command + " --help").out, r.out) << command;
    }
    EXPECT_EQ(Cli("help nope").exitCode, 2);
}

TEST_F(CliMessagesTest, ErrorsNameTheirFileAndVerboseShowsTheChain) {
    WriteFile(dir / "x.unr", "not a package at all");
    WriteFile(dir / "bad.mcp", "[x\n");
    // Names holding the separator of the messages' parts.
    WriteFile(dir / "a : b.unr", "not a package at all");
    WriteFile(dir / "a : b.mcp", "[x\n");
    // Exit status 1 means that the file failed, 2 that the command line was wrong. The file is
    // named as the user typed it, absolute or relative.
    const struct {
        std::string args;
        int exitCode;
        std::string err;  // the start of standard error
    } cases[] = {
        {"info " + P("x.unr"), 1, "modcrate-cli info: " + P("x.unr") + ": Not an Unreal package\n"},
        {"show bad.mcp", 1, "modcrate-cli show: bad.mcp: Invalid format (line 1)\n"},
        {"readme nothere.mcp", 1, "modcrate-cli readme: nothere.mcp: No such file or directory\n"},
        {"info " + ShellQuote(P("a : b.unr")), 1,
         "modcrate-cli info: " + P("a : b.unr") + ": Not an Unreal package\n"},
        {"show " + ShellQuote("a : b.mcp"), 1, "modcrate-cli show: a : b.mcp: Invalid format (line 1)\n"},
        {"readme " + ShellQuote("no : such.mcp"), 1,
         "modcrate-cli readme: no : such.mcp: No such file or directory\n"},
        {"zip bad.mcp", 2,
         "modcrate-cli zip: missing argument OUT.zip\nUsage: modcrate-cli zip PROJECT.mcp OUT.zip"},
        {"info", 2, "modcrate-cli info: missing argument FILE...\n"},
        {"screenshots x.unr", 2, "modcrate-cli screenshots: missing option --out DIR\n"},
        {"zip a.mcp b.zip --fast", 2, "modcrate-cli zip: unknown option --fast\n"},
    };
    for (const auto& c : cases) {
        const CommandResult r = Cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
        // Only the start is compared, as a usage error may go on with more help. An output shorter
        // than expected still fails, because substr then returns all of it.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args;
    }
    const CommandResult verbose = Cli("--verbose info " + P("x.unr"));
    EXPECT_EQ(verbose.exitCode, 1);
    // The chain joins its parts with " : ", the same text that the file names above contain; the
    // short message must not be cut at the one inside a name.
    EXPECT_NE(verbose.err.find("CUnFile::Setup : " + P("x.unr") + " : Not an Unreal package"),
              std::string::npos)
        << verbose.err;
}

TEST_F(CliMessagesTest, NamesFromAPackageReachTheTerminalEscaped) {
    // ESC ] 0 ; text BEL is the terminal sequence that sets the window title, so printing the name
    // raw would act on the terminal instead of showing it.
    const std::string evil = "Evil\x1b]0;owned\x07";
    const std::string shown = "Evil\\x1B]0;owned\\x07";
    WriteImportingPackage(dir / "DM-E.unr", {evil.c_str()});
    CommandResult r = Cli("info DM-E.unr");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("Packages (1)\n  " + shown + "\n"), std::string::npos) << r.out;
    // The whole output is searched, since the name could also turn up outside the list of
    // packages.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);

    ASSERT_EQ(Cli("new p.mcp").exitCode, 0);
    r = Cli("add p.mcp DM-E.unr");
    // The package was added by a relative name, yet the message gives its absolute path. The
    // warning goes to standard error, while deps prints the same finding as its result on standard
    // output.
    EXPECT_EQ(r.err,
              "modcrate-cli add: warning: " + shown + ": not found; imported by " + P("DM-E.unr") + "\n");
    r = Cli("deps p.mcp");
    EXPECT_EQ(r.out, shown + ": not found; imported by " + P("DM-E.unr") + "\n");
}

// "Wall A" and "Wall_A" both clean to Wall_A.
TEST_F(CliMessagesTest, TexturesKeepCollidingNamesApartAndReplaceFilesOnlyWithForce) {
    PackageBuilder b(128);
    const std::int32_t texture = b.ImportClass("Texture", b.ImportPackage("Engine"));
    for (const char* name : {"Wall A", "Wall_A"}) {
        PropertyList props(b);
        props.Byte("Format", 10);
        // The length 4 is given because the texels end in a zero byte, at which a plain C string
        // would stop after 3. Both textures get the same texels, so their pictures must come out
        // identical, which the last check of this test relies on.
        b.Export(
            ExportSpec::Of(texture, name, props.End() + Mipmap(std::string("\x34\x12\xFF\x00", 4), 1, 2)));
    }
    b.WriteTo(dir / "walls.utx");

    CommandResult r = Cli("textures walls.utx --out out");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Wall_A.png G16 1x2\nWall_A_2.png G16 1x2\n");
    const std::string png = ReadFile(dir / "out" / "Wall_A.png");
    // A PNG file starts with the byte 0x89, followed by these three letters.
    EXPECT_EQ(png.substr(1, 3), "PNG");

    WriteFile(dir / "out" / "Wall_A_2.png", "mine");
    r = Cli("textures walls.utx --out out");
    EXPECT_EQ(r.exitCode, 1);
    // Both pictures exist by now, but the expected error is this one line, about the first of
    // them.
    EXPECT_EQ(r.err, "modcrate-cli textures: out/Wall_A.png: File exists (use --force to replace it)\n");
    EXPECT_EQ(ReadFile(dir / "out" / "Wall_A_2.png"), "mine");
    r = Cli("textures walls.utx --out out --force");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Equal to the first picture, so "mine" has really been replaced.
    EXPECT_EQ(ReadFile(dir / "out" / "Wall_A_2.png"), png);
}

// A picture that cannot be written whole says why and leaves the older
// picture as it was; a folder whose name is not UTF-8 is written to as named.
TEST_F(CliMessagesTest, PicturesAreWrittenWholeOrNotAtAll) {
    PackageBuilder b(128);
    const std::int32_t texture = b.ImportClass("Texture", b.ImportPackage("Engine"));
    // Noise hardly compresses, so the PNG stays near the 1,048,576 bytes of the texels and far
    // above the size limit set below; a plain picture would shrink to fit under it.
    std::string noise(512 * 512 * 4, '\0');
    std::uint32_t seed = 1;
    // The fixed seed gives the same noise on every run, and unsigned overflow wraps by definition.
    // The top byte is taken because the low bits of such a generator repeat quickly. The first
    // seed is 1103527590, whose top byte is 65.
    for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    PropertyList props(b);
    props.Byte("Format", 5).Int("USize", 512).Int("VSize", 512);
    b.Export(ExportSpec::Of(texture, "Noise", props.End() + Mipmap(noise, 512, 512)));
    b.WriteTo(dir / "noise.utx");

    WriteFile(dir / "out" / "Noise.png", "older");
    // The limit must be set in the shell that starts the program, so Cli() cannot be used. A block
    // is 512 or 1024 bytes depending on the shell, so 100 blocks are at most 102,400 bytes.
    // Passing the limit also raises SIGXFSZ, which ends a process by default; the error text and
    // status 1 can only appear if the program does not let that happen.
    const CommandResult r = RunCommand("cd " + ShellQuote(dir.Path().string()) + " && ulimit -f 100 && " +
                                       ShellQuote(CliPath().string()) + " textures noise.utx --out out --force");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("out/Noise.png: File too large"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(dir / "out" / "Noise.png"), "older");
    // One entry means that Noise.png is alone in the folder; a leftover temporary file would make
    // it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), {}), 1) << "temporary file left";

    // 0xE9 is an accented e in Latin-1, but in UTF-8 it opens a three-byte sequence that never
    // follows here.
    const std::string latin1 = "caf\xE9";
    const CommandResult named = Cli("textures noise.utx --out " + ShellQuote(latin1));
    EXPECT_EQ(named.exitCode, 0) << named.err;
    EXPECT_EQ(ReadFile(dir / latin1 / "Noise.png").substr(1, 3), "PNG");
}

// "-" is standard input or output where a command can use a stream, and is
// refused by the argument's name everywhere else, before anything is made.
TEST_F(CliMessagesTest, DashIsAStreamWhereOneFitsAndRefusedByNameElsewhere) {
    WriteImportingPackage(dir / "DM-T.unr", {"Engine"});
    // The project and the package both exist, so a refusal below cannot come from a missing file.
    ASSERT_EQ(Cli("new p.mcp").exitCode, 0);
    // Status 2 must come before any file is opened: a.uz does not exist, yet the dash is what gets
    // reported. Where an argument takes either of two things, its name holds both, as in
    // "PROJECT.mcp|SERVERDIR".
    const struct {
        const char* args;
        const char* argument;  // the argument named in the refusal
    } refused[] = {
        {"new -", "PROJECT.mcp"},
        {"show -", "PROJECT.mcp"},
        {"add p.mcp -", "FILE"},
        {"add - DM-T.unr --new", "PROJECT.mcp"},
        {"paths p.mcp add -", "DIR"},
        {"remove p.mcp -", "FILE"},
        {"set - ZipSettings.PathMode=0", "PROJECT.mcp"},
        {"lint -", "PROJECT.mcp|SERVERDIR"},
        {"redirect p.mcp -", "OUTDIR"},
        {"import - out", "ARCHIVE"},
        {"import DM-T.unr -", "DIR"},
        {"inspect -", "ARCHIVE"},
        {"uncompress -", "FILE.uz|FILE.uz2"},
        {"textures DM-T.unr --out -", "--out"},
        {"uncompress a.uz --out -", "--out"},
    };
    for (const auto& c : refused) {
        // A valid package waits on standard input, so a command that took the dash for a stream
        // would find something to read.
        const CommandResult r = Cli(std::string(c.args) + " < DM-T.unr");
        EXPECT_EQ(r.exitCode, 2) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(std::string(c.argument) + " cannot be \"-\""), std::string::npos)
            << c.args << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "-")) << c.args;
        EXPECT_FALSE(std::filesystem::exists(dir / "out")) << c.args;
    }

    // Read from standard input, and named so in messages.
    CommandResult r = Cli("info - < DM-T.unr");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    WriteFile(dir / "junk.utx", "not a package");
    // Junk input forces an error, which shows how the message names its source: a path such as
    // /proc/self/fd/0 would mean nothing to the user.
    for (const char* command : {"textures - --out tex", "screenshots - --out shots"}) {
        r = Cli(std::string(command) + " < junk.utx");
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_NE(r.err.find(": standard input: "), std::string::npos) << command << ": " << r.err;
        EXPECT_EQ(r.err.find("/proc/"), std::string::npos) << r.err;
    }
}

// A summary is printed only once the archive reached standard output, and a
// write error says why.
TEST_F(CliMessagesTest, AWriteErrorGivesItsReasonAndNoSummaryBeforeIt) {
    // On Linux every write to /dev/full fails with "No space left on device"; other systems may
    // lack it.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    WriteImportingPackage(dir / "DM-T.unr", {"Engine"});
    ASSERT_EQ(Cli("new p.mcp").exitCode, 0);
    ASSERT_EQ(Cli("add p.mcp DM-T.unr").exitCode, 0);
    const struct {
        const char* args;
        const char* err;
    } cases[] = {
        {"zip p.mcp -", "modcrate-cli zip: write error: No space left on device\n"},
        {"gzip p.mcp -", "modcrate-cli gzip: write error: No space left on device\n"},
        {"umod p.mcp -", "modcrate-cli umod: write error: No space left on device\n"},
        {"show p.mcp", "modcrate-cli show: write error: No space left on device\n"},
        {"info DM-T.unr", "modcrate-cli info: write error: No space left on device\n"},
    };
    for (const auto& c : cases) {
        const CommandResult r = Cli(std::string(c.args) + " > /dev/full");
        EXPECT_EQ(r.exitCode, 1) << c.args;
        // Standard error is compared whole, so a summary printed before or after the error would
        // fail here.
        EXPECT_EQ(r.err, c.err) << c.args;
    }
    // --quiet leaves the summary out; the archive itself is still written.
    CommandResult r = Cli("--quiet zip p.mcp - > o.zip");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    // With a named archive the summary would go to standard output, so that is the stream that
    // must stay empty.
    r = Cli("-q zip p.mcp named.zip");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(std::filesystem::exists(dir / "named.zip"));
    // -v asks for the version; it is not short for --verbose.
    for (const char* option : {"-v", "-V", "--version"})
        EXPECT_EQ(Cli(option).out.rfind("modcrate-cli ", 0), 0u);
}

TEST_F(CliMessagesTest, InfoSummaryLeavesOutTheTables) {
    WriteImportingPackage(dir / "DM-T.unr", {"Engine", "Tex"});
    const CommandResult text = Cli("info --summary DM-T.unr");
    EXPECT_EQ(text.exitCode, 0) << text.err;
    // The line breaks tie each text to whole lines, so the heading, its count and the full list of
    // names must follow one another exactly.
    for (const char* shown : {"\nPackage\n", "\nPackages (2)\n  Engine\n  Tex\n"})
        EXPECT_NE(text.out.find(shown), std::string::npos) << shown << text.out;
    for (const char* hidden : {"\nNames (", "\nExports (", "\nImports ("})
        EXPECT_EQ(text.out.find(hidden), std::string::npos) << hidden << text.out;
    // parse() throws on any text around the JSON, so this also fails if something else is printed
    // to standard output.
    const auto json = nlohmann::json::parse(Cli("info --summary --json DM-T.unr").out);
    const auto& file = json["files"][0];
    EXPECT_TRUE(file.contains("packages") && file.contains("level") && file.contains("header"));
    EXPECT_FALSE(file.contains("names") || file.contains("exports") || file.contains("imports"));
}
