// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Entry names that would leave the folder an archive is unpacked into are
// refused by every container before anything is written.
#include <gtest/gtest.h>

#include "ArchiveTestKit.h"
#include "archive/EntryName.h"
#include "archive/write/Tar.h"
#include "archive/write/Zip.h"
#include "archive/write/ZipStreamUmod.h"

using archivetest::ErrorOf;
using testsupport::TempDir;
using testsupport::WriteFile;

// Checks the rule for entry names on its own, then checks that the zip, umod and tar containers
// all apply it when an entry is handed to them. The containers must report the same message as
// CheckEntryName, with the name as it was given, and must not keep the refused entry.
TEST(EntryName, OnlyNamesInsideTheFolderAreSafe) {
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"Maps/DM-Test.unr", true},
        {"System\\Manifest.ini", true},
        {"DM-Test.unr", true},
        {"a..b/..c/d..", true},
        {"./x", true},
        {"", true},
        {"../../x.txt", false},
        {"..", false},
        {"Maps/../../x", false},
        {"Maps/..", false},
        {"..\\..\\x", false},
        {"Maps\\..\\..\\x", false},
        {"/DM-Test.unr", false},
        {"\\DM-Test.unr", false},
        {"C:/Windows/x", false},
        {"c:x", false},
        {"Help/C:x", true},
    };
    // Two dots count only as a whole path component, with either slash, so "a..b" passes while
    // "Maps/.." does not. A drive prefix counts only at the very start: "c:x" is refused,
    // "Help/C:x" is not.
    for (const auto& c : cases) EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;
    EXPECT_EQ(ErrorOf([] { CheckEntryName("../../x.txt"); }), "Unsafe name in archive: ../../x.txt");
}

TEST(EntryName, EveryContainerRefusesAnUnsafeName) {
    TempDir dir;
    // The source file exists, so a refusal can only come from the entry name.
    WriteFile(dir / "x", "x");
    const std::string file = (dir / "x").string();
    const std::string expected = "Unsafe name in archive: ../x";
    CZip zip;
    EXPECT_EQ(ErrorOf([&] { zip.AddFile(CZipFlags(9), file, "../x"); }), expected);
    EXPECT_EQ(ErrorOf([&] { zip.AddMemory(CZipFlags(9), "x", 1, "../x"); }), expected);
    CZipStreamUmod umod;
    EXPECT_EQ(ErrorOf([&] { zip.AddStream(CZipFlags(9), umod, 0, "../x"); }), expected);
    // The name is checked before the entry is stored, so a failed add leaves the archive as it
    // was.
    EXPECT_TRUE(zip.GetBlocks().empty());
    EXPECT_EQ(ErrorOf([&] { umod.AddFile(file, "..\\x", 0); }), "Unsafe name in archive: ..\\x");
    EXPECT_EQ(ErrorOf([&] { umod.AddMemory("x", 1, "/x", 0); }), "Unsafe name in archive: /x");
    EXPECT_TRUE(umod.GetItems().empty());
    // One bad name refuses the whole list, even after a valid entry.
    EXPECT_EQ(ErrorOf([&] { CTar({CTarFile("x", 1, "ok"), CTarFile(file, "../x")}); }), expected);
}
