// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// What the programs write to standard output reaches it, or they say so:
// a full device makes every printing command fail with "write error".
#include <gtest/gtest.h>

#include "ProjectFixtures.h"
#include "TestSupport.h"

using namespace testsupport;

namespace {

class CliOutputTest : public ::testing::Test {
protected:
    CommandResult Cli(const std::string& args, const std::string& redirect) {
        return RunCommand("cd " + ShellQuote(dir.Path().string()) +
                          " && WINEPREFIX=" + ShellQuote((dir / "prefix").string()) + " " +
                          ShellQuote(CliPath().string()) + " " + args + " " + redirect);
    }

    TempDir dir;
};

TEST_F(CliOutputTest, AFullStandardOutputIsAWriteError) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    WriteImportingPackage(dir / "Map.unr", {"Engine", "Core"});
    ASSERT_EQ(Cli("new p.mcp", "").exitCode, 0);
    ASSERT_EQ(Cli("add p.mcp Map.unr", "").exitCode, 0);
    const struct {
        const char* args;
        const char* prefix;  // how the message starts
    } cases[] = {
        {"info Map.unr", "modcrate-cli info: write error"},
        {"info --json Map.unr", "modcrate-cli info: write error"},
        {"show p.mcp", "modcrate-cli show: write error"},
        {"readme p.mcp", "modcrate-cli readme: write error"},
        {"get p.mcp", "modcrate-cli get: write error"},
        {"get p.mcp ZipSettings.PathMode", "modcrate-cli get: write error"},
        {"--help", "modcrate-cli: write error"},
        {"--version", "modcrate-cli: write error"},
        {"help zip", "modcrate-cli: write error"},
        {"zip --help", "modcrate-cli: write error"},
    };
    for (const auto& c : cases) {
        const CommandResult printed = Cli(c.args, "");
        EXPECT_EQ(printed.exitCode, 0) << c.args << ": " << printed.err;
        const CommandResult full = Cli(c.args, "> /dev/full");
        EXPECT_EQ(full.exitCode, 1) << c.args;
        EXPECT_EQ(full.err.rfind(c.prefix, 0), 0u) << c.args << ": " << full.err;
    }
    // A command that failed already keeps its own status.
    EXPECT_EQ(Cli("help nope", "> /dev/full").exitCode, 2);
}

TEST_F(CliOutputTest, TheDesktopProgramsHelpAndVersionCheckTheirOutput) {
    const auto gui = BinaryDir() / "bin" / "modcrate";
    if (!std::filesystem::exists(gui)) GTEST_SKIP() << "the desktop program is not built";
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (const char* option : {"--help", "--version"}) {
        const std::string command = ShellQuote(gui.string()) + " " + option;
        EXPECT_EQ(RunCommand(command + " > /dev/null").exitCode, 0) << option;
        const CommandResult full = RunCommand(command + " > /dev/full");
        EXPECT_EQ(full.exitCode, 1) << option;
        EXPECT_EQ(full.err.rfind("modcrate: write error", 0), 0u) << full.err;
    }
}

}  // namespace
