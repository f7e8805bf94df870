// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli set, get, check and uncheck, and what every editing command
// does with a project file that does not exist; run as the built program.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "project/McDoc.h"

using namespace testsupport;

namespace {

class CliSettingsTest : public ::testing::Test {
protected:
    // Runs modcrate-cli in the test's folder with an empty Wine prefix, so
    // that no game installed on this machine adds search paths; input, when
    // given, is the shell command whose output is piped to it.
    CommandResult Cli(const std::string& args, const std::string& input = "") {
        return RunCommand("cd " + ShellQuote(dir.Path().string()) + " && " +
                          (input.empty() ? "" : input + " | ") +
                          "WINEPREFIX=" + ShellQuote((dir / "prefix").string()) + " " +
                          ShellQuote(CliPath().string()) + " " + args);
    }
    void NewProject() { ASSERT_EQ(Cli("new p.mcp").exitCode, 0); }

    TempDir dir;
};

}  // namespace

TEST_F(CliSettingsTest, SetThenGetGivesEachKindOfValueBack) {
    NewProject();
    WriteFile(dir / "comment.txt", "Line 1\r\n\r\n  indented\r\n");
    const struct {
        std::string assignment;
        std::string key;
        std::string value;  // as get prints it alone
        std::string input = "";
    } cases[] = {
        {"'ReadmeTemplate.Name=Ann Author'", "ReadmeTemplate.Name", "Ann Author\n"},
        // Projects hold UTF-8; a Windows-1252 value is stored as such.
        {"'ReadmeTemplate.FileName=Zo\xC3\xAB \xE2\x82\xAC'", "ReadmeTemplate.FileName",
         "Zo\xC3\xAB \xE2\x82\xAC\n"},
        {"'ReadmeTemplate.FileName=Zo\xEB \x80'", "ReadmeTemplate.FileName", "Zo\xC3\xAB \xE2\x82\xAC\n"},
        {"readmetemplate.email=ann@example.org", "ReadmeTemplate.Email", "ann@example.org\n"},
        // Trimmed as the project file reads texts back.
        {"'ReadmeTemplate.Website=  http://ann.example.org/ '", "ReadmeTemplate.Website",
         "http://ann.example.org/\n"},
        {"ReadmeTemplate.Naming=manual", "ReadmeTemplate.Naming", "2\n"},
        {"ReadmeTemplate.Html=yes", "ReadmeTemplate.Html", "true\n"},
        {"ZipSettings.PathMode=2", "ZipSettings.PathMode", "2\n"},
        {"GZipSettings.CompressMode=1", "GZipSettings.CompressMode", "1\n"},
        {"UmodSettings.UmodProductVer=0101", "UmodSettings.UmodProductVer", "101\n"},
        {"UmodSettings.UmodArchive=2", "UmodSettings.UmodArchive", "2\n"},
        {"ZipSettings.Comment=@comment.txt", "ZipSettings.Comment", "Line 1\n\n  indented\n"},
        {"GZipSettings.Comment=@-", "GZipSettings.Comment", "from\nstandard input\n",
         "printf 'from\\nstandard input'"},
        {"ReadmeTemplate.Text=@@home", "ReadmeTemplate.Text", "@home\n"},
        // A signature is named by its caption, not taken for an index.
        {"RedirectSettings.Signature=5678", "RedirectSettings.Signature", "1\n"},
        {"RedirectSettings.Format=uz2", "RedirectSettings.Format", "2\n"},
        {"'RedirectSettings.Source=server folder'", "RedirectSettings.Source", "1\n"},
        {"RedirectSettings.ServerFolder=/srv/ut", "RedirectSettings.ServerFolder", "/srv/ut\n"},
        {"RedirectSettings.Prune=yes", "RedirectSettings.Prune", "true\n"},
    };
    for (const auto& c : cases) {
        CommandResult r = Cli("set p.mcp " + c.assignment, c.input);
        ASSERT_EQ(r.exitCode, 0) << c.assignment << ": " << r.err;
        r = Cli("get p.mcp " + c.key);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.value) << c.assignment;
    }
    // All keys as KEY=VALUE lines, texts of several lines escaped.
    const CommandResult all = Cli("get p.mcp");
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_EQ(all.out.rfind("ZipSettings.PathMode=2\n", 0), 0u) << all.out;
    for (const char* line : {"\nZipSettings.Comment=Line 1\\n\\n  indented\\n\n",
                             "\nReadmeTemplate.Name=Ann Author\n", "\nReadmeTemplate.Text=@home\\n\n"})
        EXPECT_NE(all.out.find(line), std::string::npos) << line;
    EXPECT_EQ(Cli("get p.mcp ReadmeTemplate.Html UmodSettings.UmodType").out,
              "ReadmeTemplate.Html=true\nUmodSettings.UmodType=0\n");

    // A text of several lines goes through a file and back unchanged.
    ASSERT_EQ(Cli("get p.mcp ZipSettings.Comment > saved.txt").exitCode, 0);
    ASSERT_EQ(Cli("set p.mcp ReadmeTemplate.Text=@saved.txt").exitCode, 0);
    EXPECT_EQ(Cli("get p.mcp ReadmeTemplate.Text").out, "Line 1\n\n  indented\n");
    EXPECT_EQ(Cli("get p.mcp ZipSettings.Comment").out, "Line 1\n\n  indented\n");
}

TEST_F(CliSettingsTest, ABadKeyOrValueChangesNothingAndListsTheKeys) {
    NewProject();
    const std::string before = ReadFile(dir / "p.mcp");
    const struct {
        std::string assignment;
        int exitCode;
        std::string reason;
    } cases[] = {
        {"Nope.Key=1", 2, "unknown key 'Nope.Key'"},
        {"ZipSettings.PathMode", 2, "'ZipSettings.PathMode': expected KEY=VALUE"},
        {"ZipSettings.PathMode=3", 2, "ZipSettings.PathMode takes a number from 0 to 2 (or its caption)"},
        {"UmodSettings.UmodUtVer=-1", 2, "UmodSettings.UmodUtVer takes a number"},
        {"UmodSettings.UmodUtVer=4e2", 2, "UmodSettings.UmodUtVer takes a number"},
        {"ReadmeTemplate.Html=maybe", 2, "ReadmeTemplate.Html takes true or false"},
        // A line break would add lines of its own to the project file.
        {"\"ReadmeTemplate.Name=$(printf 'Ann\\n[InputList]')\"", 2,
         "ReadmeTemplate.Name takes one line of text"},
        {"ZipSettings.Comment=@missing.txt", 1,
         "missing.txt: No such file or directory: nothing was changed"},
    };
    for (const auto& c : cases) {
        // The good assignment before the bad one is not made either.
        const CommandResult r = Cli("set p.mcp ReadmeTemplate.Name=Changed " + c.assignment);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.assignment;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.assignment << ": " << r.err;
        if (c.exitCode == 2) {
            EXPECT_NE(r.err.find("Keys:\n  ZipSettings.PathMode"), std::string::npos) << r.err;
        }
        EXPECT_EQ(ReadFile(dir / "p.mcp"), before) << c.assignment;
    }
    const CommandResult r = Cli("get p.mcp ZipSettings.PathMode Nope");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("unknown key 'Nope'"), std::string::npos) << r.err;
}

TEST_F(CliSettingsTest, EditingCommandsMakeAProjectOnlyWhenAskedTo) {
    WriteFile(dir / "in" / "Tune.ogg", "x");
    const char* const commands[] = {
        "add none.mcp in/Tune.ogg",           "remove none.mcp in/Tune.ogg", "paths none.mcp add in",
        "set none.mcp ReadmeTemplate.Name=A", "check none.mcp in/Tune.ogg",  "uncheck none.mcp in/Tune.ogg",
    };
    for (const char* command : commands) {
        const CommandResult r = Cli(command);
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_NE(r.err.find("none.mcp: No such project"), std::string::npos) << command << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir / "none.mcp")) << command;
    }
    ASSERT_EQ(Cli("set none.mcp ReadmeTemplate.Name=A --new").exitCode, 0);
    EXPECT_EQ(Cli("get none.mcp ReadmeTemplate.Name").out, "A\n");
}

TEST_F(CliSettingsTest, CheckAndUncheckSetTheMarkOfInputs) {
    NewProject();
    WriteFile(dir / "in" / "Tune.ogg", "x");
    WriteFile(dir / "in" / "Song.ogg", "y");
    ASSERT_EQ(Cli("add p.mcp in/Tune.ogg in/Song.ogg").exitCode, 0);
    const auto marks = [&] {
        CMcDoc doc;
        doc.LoadProject((dir / "p.mcp").string());
        std::string text;
        for (const CMcInput& input : doc.GetInputs()) text += input.GetSelect() ? "x" : "-";
        return text;
    };
    CommandResult r = Cli("uncheck p.mcp in/Tune.ogg in/Other.ogg");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "modcrate-cli uncheck: in/Other.ogg: not in the project\n");
    EXPECT_EQ(marks(), "-x");
    r = Cli("check p.mcp " + ShellQuote((dir / "in" / "Tune.ogg").string()));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(marks(), "xx");
}

// A project that cannot be written whole (here a file size limit) is left as
// it was, and the message says why and that it is unchanged.
TEST_F(CliSettingsTest, ASaveCutShortLeavesTheProjectWhole) {
    NewProject();
    const std::string before = ReadFile(dir / "p.mcp");
    ASSERT_GT(before.size(), 8192u);
    const CommandResult r = RunCommand("cd " + ShellQuote(dir.Path().string()) + " && ulimit -f 8 && WINEPREFIX=" +
                                       ShellQuote((dir / "prefix").string()) + " " + ShellQuote(CliPath().string()) +
                                       " set p.mcp ReadmeTemplate.Name=Someone");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("p.mcp: File too large: the project is unchanged"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(dir / "p.mcp"), before);
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "temporary file left: " << entry.path();
}
