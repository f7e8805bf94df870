// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli redirect, uncompress and info on redirect files, run as the
// built program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "DocumentedJson.h"
#include "GeneratedBytes.h"
#include "PackageBuilder.h"
#include "TestSupport.h"
#include "archive/uz/UzFile.h"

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
        {"redirect p.mcp uz --format uz", 1, "NewMod.u: Package version 128 needs .uz2"},
        {"info in/Huge.u", 1, "in/Huge.u: Out of memory"},
        {"redirect p.mcp -", 2, "OUTDIR cannot be \"-\""},
        {"redirect p.mcp p.mcp", 1, "p.mcp: Not a directory"},
        {"redirect in out", 1, "in: Is a directory, and no game or server folder"},
        {"redirect p.mcp out --dry-run", 2, "--prune and --dry-run take a game or server folder"},
    };
    PackageBuilder huge(69);
    huge.Overrides().nameCount = 0x7FFFFFFF;
    WriteFile(dir / "in/Huge.u", huge.Build());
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
    EXPECT_FALSE(fs::exists(dir / "-"));
}

TEST_F(RedirectCommandsTest, KeepsAServersRedirectFolderInStep) {
    WriteFile(dir / "server/System/UnrealTournament.ini",
              "[Engine.GameEngine]\nServerPackages=OldMod\n\n[Core.System]\nPaths=../System/*.u\n"
              "Paths=../Maps/*.unr\n");
    WriteFile(dir / "server/Maps/DM-Mine.unr", ReadFile(dir / "in/OldMod.u"));
    WriteFile(dir / "server/System/OldMod.u", ReadFile(dir / "in/OldMod.u"));
    CommandResult r = Cli("redirect server out --dry-run");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("/out/DM-Mine.unr.uz: package of "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("out: 2 to write ("), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "out"));
    r = Cli("redirect server out");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("out: 2 written, 0 kept, 0 removed"), std::string::npos) << r.out;
    r = Cli("redirect server out");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("/out: in step, 0 written, 2 kept, 0 removed\n"), std::string::npos) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;

    // The server check: a ServerPackages entry that is not there, a file in
    // the redirect folder nobody wrote.
    WriteFile(dir / "server/System/UnrealTournament.ini",
              "[Engine.GameEngine]\nServerPackages=OldMod\nServerPackages=Ghost\n\n[Core.System]\n"
              "Paths=../System/*.u\nPaths=../Maps/*.unr\n");
    WriteFile(dir / "out/Notes.txt", "mine");
    r = Cli("lint server --redirect out");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.out.find("error: Ghost: in ServerPackages, but no package of that name"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("/out/Notes.txt: not written by this program"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("/server/Maps/DM-Mine.unr: 1 package, "), std::string::npos) << r.out;
    r = Cli("lint server --redirect out --json");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const nlohmann::json report = nlohmann::json::parse(r.out);
    ExpectDocumentedKeys("lint-server", report);
    ExpectDocumentedKeyOrder("lint-server", r.out);
    EXPECT_EQ(report["game"], "ut99");
    EXPECT_EQ(report["maps"][0]["packages"][0]["compressedSize"], fs::file_size(dir / "out/DM-Mine.unr.uz"));

    // A file of a new map's name that this program did not write.
    WriteFile(dir / "server/Maps/DM-Two.unr", ReadFile(dir / "in/OldMod.u"));
    WriteFile(dir / "out/DM-Two.unr.uz", "by hand");
    r = Cli("redirect server out");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("/out/DM-Two.unr.uz: File exists, not written by this program (use --force to replace it)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadFile(dir / "out/DM-Two.unr.uz"), "by hand");
    r = Cli("redirect server out --force");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(ReadFile(dir / "out/DM-Two.unr.uz"), "by hand");

    // The map leaves the server: the plan, line for line.
    fs::remove(dir / "server/Maps/DM-Two.unr");
    r = Cli("redirect server out --dry-run");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto size = [&](const char* name) { return std::to_string(fs::file_size(dir / "out" / name)); };
    const std::string out = (dir / "out").string();
    EXPECT_EQ(r.out, "keep " + out + "/DM-Mine.unr.uz: " + size("DM-Mine.unr.uz") + " bytes\n" + "keep " +
                         out + "/OldMod.u.uz: " + size("OldMod.u.uz") + " bytes\n" + "stale " + out +
                         "/DM-Two.unr.uz: " + size("DM-Two.unr.uz") +
                         " bytes (its package left the server; --prune removes it)\n" + out +
                         ": in step, 0 to write (0 bytes of packages), 2 kept, 0 to remove, 1 stale\n");
}

// Hostile redirect files: each command runs with its address space limited
// to what the program takes for a small file and 64 MiB more, and with a
// time limit, so that neither a file declaring a large size nor a FIFO can
// take the machine.
TEST_F(RedirectCommandsTest, HostileRedirectFilesAreReadInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#else
    // 4400 chunks of zeros: 264 KB declaring 144 MB.
    const UzBytes zeros = Uz2Encode(UzBytes(kUz2Chunk, 0));
    std::string bomb;
    for (int i = 0; i < 4400; ++i) bomb.append(zeros.begin(), zeros.end());
    WriteFile(dir / "in/Bomb.u.uz2", bomb);
    // 13 bytes: a one-symbol code of 80 MB.
    WriteFile(dir / "in/Tiny.u.uz", std::string("\x2E\x16\x00\x00\x02\x61\x00\x00\x00\xF0\x04\x00\x00", 13));
    ASSERT_EQ(Cli("redirect p.mcp out").exitCode, 0);
    ASSERT_EQ(::mkfifo((dir / "in/Pipe.u.uz").c_str(), 0600), 0);
    // A leftover of a killed run beside the output, and a file that only looks like one.
    WriteFile(dir / "back/.OldMod.u.Ab3dE9", "half");
    WriteFile(dir / "back/.Other.u.Ab3dE9", "mine");

    const auto limited = [&](const std::string& args) {
        return RunCommand("cd " + ShellQuote(dir.Path().string()) +
                          " && ulimit -v 167936 && MALLOC_ARENA_MAX=1 timeout 60 " +
                          ShellQuote(CliPath().string()) + " " + args);
    };
    const struct {
        const char* command;
        std::vector<const char*> messages;  // on standard error
    } cases[] = {
        {"info in/Bomb.u.uz2", {"in/Bomb.u.uz2: Not an Unreal package"}},
        {"info in/Tiny.u.uz", {"in/Tiny.u.uz: Run length out of range"}},
        {"info in/Pipe.u.uz", {"in/Pipe.u.uz: Not a regular file"}},
        {"uncompress in/Bomb.u.uz2 in/Tiny.u.uz in/Pipe.u.uz out/OldMod.u.uz --out back",
         {"in/Bomb.u.uz2: Does not decode to a readable package", "in/Tiny.u.uz: Run length out of range",
          "in/Pipe.u.uz: Not a regular file"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const CommandResult r = limited(c.command);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        for (const char* message : c.messages) EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
    // The good file after the bad ones was restored; only the leftover went.
    EXPECT_EQ(ReadFile(dir / "back/OldMod.u"), ReadFile(dir / "in/OldMod.u"));
    EXPECT_FALSE(fs::exists(dir / "back/.OldMod.u.Ab3dE9"));
    EXPECT_TRUE(fs::exists(dir / "back/.Other.u.Ab3dE9"));
    EXPECT_FALSE(fs::exists(dir / "back/Bomb.u"));
#endif
}

}  // namespace
