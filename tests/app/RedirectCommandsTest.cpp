// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli redirect, uncompress and info on redirect files, run as the
// built program.
#include <gtest/gtest.h>

#include "GeneratedBytes.h"
#include "PackageBuilder.h"
#include "TestSupport.h"

using namespace testsupport;

namespace {

// A small package of the version with the body behind its tables.
std::string Package(std::uint16_t version, const std::string& body) {
    PackageBuilder builder(version);
    builder.Name("None");
    return builder.Build() + body;
}

class RedirectCommandsTest : public ::testing::Test {
protected:
    RedirectCommandsTest() {
        WriteFile(dir / "in/OldMod.u", Package(69, TextBytes(20000, 1)));
        WriteFile(dir / "in/NewMod.u", Package(128, TextBytes(20000, 2)));
        EXPECT_EQ(Cli("new p.mcp").exitCode, 0);
        const CommandResult r = Cli("add p.mcp in/OldMod.u in/NewMod.u");
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    CommandResult Cli(const std::string& args) {
        return RunCommand("cd " + ShellQuote(dir.Path().string()) + " && " + ShellQuote(CliPath().string()) +
                          " " + args);
    }

    TempDir dir;
};

TEST_F(RedirectCommandsTest, WritesEachPackageAndRestoresIt) {
    const std::string size = std::to_string(fs::file_size(dir / "in/OldMod.u"));
    CommandResult r = Cli("redirect p.mcp out");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("out/OldMod.u.uz: " + size + " bytes packed into "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("out/NewMod.u.uz2: " + size + " bytes packed into "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("out: 2 files, "), std::string::npos) << r.out;

    r = Cli("redirect p.mcp out");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("File exists (use --force to replace it)"), std::string::npos) << r.err;
    r = Cli("redirect p.mcp out --force --format uz --signature 5678");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "out/NewMod.u.uz"));

    r = Cli("info out/NewMod.u.uz");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Redirect file: .uz, signature 5678, holds NewMod.u (" + size + " bytes)"),
              std::string::npos)
        << r.out;

    r = Cli("uncompress out/OldMod.u.uz out/NewMod.u.uz2 --out back");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "back/OldMod.u"), ReadFile(dir / "in/OldMod.u"));
    EXPECT_EQ(ReadFile(dir / "back/NewMod.u"), ReadFile(dir / "in/NewMod.u"));
}

TEST_F(RedirectCommandsTest, RefusalsAndReports) {
    WriteFile(dir / "in/Noise.u", Package(69, NoiseBytes(2000)));
    ASSERT_EQ(Cli("add p.mcp in/Noise.u").exitCode, 0);
    const struct {
        const char* command;
        int exitCode;
        const char* message;  // on standard error
    } cases[] = {
        {"redirect p.mcp out --format zip", 2, "--format takes auto, uz or uz2"},
        {"redirect p.mcp out --signature 1", 2, "--signature takes 1234 or 5678"},
        // Packages of two engine generations: a warning, which --strict refuses.
        {"redirect p.mcp strict --strict", 1,
         "strict: Not written: the release check found 1 warning (--strict)"},
        {"redirect p.mcp out", 0,
         "Noise.u: Not smaller than the package (serve the package itself); not written"},
        {"uncompress in/Bad.uz", 1, "in/Bad.uz: Unexpected end of file"},
        {"info in/Bad.uz", 1, "in/Bad.uz: Unexpected end of file"},
        {"uncompress in/Evil.uz", 1, "Stored name is not a plain file name"},
    };
    WriteFile(dir / "in/Bad.uz", std::string("\xD2\x04\x00\x00\x10\x41", 6));
    WriteFile(dir / "in/Evil.uz", std::string("\xD2\x04\x00\x00\x05../a\x00\x00\x00\x00\x00", 14));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const CommandResult r = Cli(c.command);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "strict/OldMod.u.uz"));
    EXPECT_FALSE(fs::exists(dir / "out/Noise.u.uz"));
    EXPECT_FALSE(fs::exists(dir / "a"));
}

}  // namespace
