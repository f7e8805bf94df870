// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli new and show, run as the built program with its default project.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestSupport.h"

using namespace testsupport;

namespace {

class CliProject : public ::testing::Test {
protected:
    // Runs modcrate-cli with an empty Wine prefix, so that no game installed
    // on this machine adds search paths.
    CommandResult Cli(const std::string& args) {
        return RunCommand("WINEPREFIX=" + ShellQuote((dir_ / "prefix").string()) + " " +
                          ShellQuote(CliPath().string()) + " " + args);
    }
    std::string Project() { return (dir_ / "p.mcp").string(); }

    TempDir dir_;
};

}  // namespace

TEST_F(CliProject, NewWritesTheDefaultsAndKeepsAnExistingFile) {
    CommandResult r = Cli("new " + ShellQuote(Project()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(Project()), ReadFile(SourceDir() / "data" / "modcrate.mcp"));

    WriteFile(Project(), "mine");
    r = Cli("new " + ShellQuote(Project()));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(Project()), "mine");

    r = Cli("new --force " + ShellQuote(Project()));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(Project()), ReadFile(SourceDir() / "data" / "modcrate.mcp"));

    EXPECT_EQ(Cli("new").exitCode, 2);
}

TEST_F(CliProject, ShowPrintsTheMergedProject) {
    WriteFile(Project(),
              "[PathList]\nPath=true,/games/ut/System\nPath=false,/games/ut/Maps\n"
              "[DenyList]\nDeny=false,mine\n"
              "[ReadmeTemplate]\nName=Someone\nNaming=2\nText=-first\nText=-  second\n"
              "[InputList]\nCount=1\n[Input_1]\nFileType=Code\nFile=/games/ut/System/Mod.u\nSelect=true\n");
    CommandResult r = Cli("show " + ShellQuote(Project()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* expected : {
             "Search paths (2):\n  [x] /games/ut/System\n  [ ] /games/ut/Maps\n",
             "active):\n  2k4_nvidia ",
             " (mine)",
             "  [x] Map (UT2003/UT2004)\n      target dir:  Maps\n",
             "      rules:       Suffix .int\n                   Suffix .det\n",
             "Inputs (1):\n  [x] /games/ut/System/Mod.u\n      type Code, target dir System\n",
             "  name:             Someone\n",
             "  naming:           2 (Manual)\n",
             "  text:\n    | first\n    |   second\n",
         })
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n---\n" << r.out;

    r = Cli("show " + ShellQuote((dir_ / "none.mcp").string()));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("none.mcp: No such file or directory"), std::string::npos) << r.err;
}

// Even with --force, only a regular file is replaced: a named pipe, or a
// device reached through a link, stays what it is.
TEST_F(CliProject, NewReplacesOnlyARegularFile) {
    const fs::path pipe = dir_ / "pipe.mcp", device = dir_ / "device.mcp";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    fs::create_symlink("/dev/null", device);
    for (const fs::path& target : {pipe, device}) {
        const CommandResult r = Cli("new --force " + ShellQuote(target.string()));
        EXPECT_EQ(r.exitCode, 1) << target;
        EXPECT_NE(r.err.find(target.filename().string() + ": Not a regular file"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_symlink(device));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}
