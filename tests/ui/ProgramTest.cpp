// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The modcrate executable itself: its options without a display, a project
// named on the command line, and a broken default project.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

fs::path GuiPath() {
    return BinaryDir() / "bin" / "modcrate";
}

// Without a display and without a platform plugin chosen.
CommandResult RunHeadless(const std::string& program, const std::string& args) {
    return RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + ShellQuote(program) + " " +
                      args);
}

}  // namespace

// Help and version need no display; the rest of the command line is read
// once the toolkit has taken its own options.
TEST(Program, Options) {
    struct Case {
        bool headless;
        const char* args;
        int exitCode;
        const char* text;
    } cases[] = {
        {true, "--version", 0, "modcrate "},
        {true, "--help", 0, "Usage: modcrate [PROJECT.mcp | ARCHIVE]"},
        {true, "-h", 0, "Usage: modcrate [PROJECT.mcp | ARCHIVE]"},
        {false, "--bogus", 2, "Unknown option 'bogus'"},
        {false, "a.mcp b.mcp", 2, "one project at a time"},
        {false, "-style Fusion -reverse -- --version b.mcp", 2, "one project at a time"},
        {false, "-reverse --bogus", 2, "Unknown option 'bogus'"},
    };
    for (const Case& c : cases) {
        const std::string program = ShellQuote(GuiPath().string());
        const CommandResult r = c.headless
                                    ? RunHeadless(GuiPath().string(), c.args)
                                    : RunCommand("QT_QPA_PLATFORM=offscreen " + program + " " + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
        EXPECT_NE((r.out + r.err).find(c.text), std::string::npos) << c.args << ": " << r.out << r.err;
    }
}

TEST(Program, BrokenDefaultProjectEndsWithStatusOneAndAMessage) {
    TempDir dir;
    const fs::path exe = dir / "modcrate";
    fs::copy_file(GuiPath(), exe);
    WriteFile(dir / "modcrate.mcp", "[FileType0]\r\nName=" + std::string(70000, 'x') + "\r\n");
    const CommandResult r =
        RunCommand("QT_QPA_PLATFORM=offscreen WINEPREFIX=/nonexistent " + ShellQuote(exe.string()));
    EXPECT_EQ(r.exitCode, 1);
    const std::string expected =
        "The default project cannot be read:\n" + (dir / "modcrate.mcp").string() + ": ";
    EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
}
