// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include "ReleaseTestKit.h"
#include "archive/ZipNotification.h"
#include "packaging/ZipRelease.h"

using releasetest::AddInput;
using releasetest::Names;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

CMcInput Input(const std::string& path, const std::string& targetDir) {
    CMcFileType type;
    type.SetTargetDir(targetDir);
    return CMcInput(path, type);
}

}  // namespace

TEST(ReleaseNames, FileEntriesFollowThePathMode) {
    const struct {
        int mode;
        std::string path;
        std::string targetDir;
        std::string expected;
    } cases[] = {
        {0, "/ut/Maps/DM-Foo.unr", "Maps", "Maps/DM-Foo.unr"},
        {1, "/ut/Maps/DM-Foo.unr", "Maps", "ut/Maps/DM-Foo.unr"},
        {2, "/ut/Maps/DM-Foo.unr", "Maps", "DM-Foo.unr"},
        {0, "/ut/Help/Foo.txt", "System\\Help", "System/Help/Foo.txt"},
        {0, "/ut/Maps/DM-Foo.unr", "", "DM-Foo.unr"},  // never an absolute name
        {1, "/ut/odd\\name.u", "System", "ut/odd/name.u"},
        {7, "/ut/Maps/DM-Foo.unr", "Maps", "Maps/DM-Foo.unr"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeEntryName(c.mode, Input(c.path, c.targetDir)), c.expected) << c.mode << " " << c.path;
}

TEST(ReleaseNames, TheReadmeGoesToHelpOnlyInUnrealMode) {
    EXPECT_EQ(MakeReadmeEntryName(0, "DM-Foo.txt"), "Help/DM-Foo.txt");
    EXPECT_EQ(MakeReadmeEntryName(0, std::nullopt), "Help/Readme.txt");
    for (int mode : {1, 2}) {
        EXPECT_EQ(MakeReadmeEntryName(mode, "DM-Foo.txt"), "DM-Foo.txt");
        EXPECT_EQ(MakeReadmeEntryName(mode, std::nullopt), "Readme.txt");
    }
}

TEST(ReleaseNames, CompressedFilesAreStoredInMode1Only) {
    const struct {
        int mode;
        std::string file;
        int level;
    } cases[] = {
        {1, "/x/Foo.JPG", 0}, {1, "/x/Foo.jpeg", 0}, {1, "/x/Foo.tar.gz", 0},
        {1, "/x/Foo.Zip", 0}, {1, "/x/Foo.gif", 0},  {1, "/x/Foo.utx", 9},
        {1, "/x/gz", 9},      {0, "/x/Foo.jpg", 9},  {2, "/x/Foo.utx", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZipEntryLevel(c.mode, Input(c.file, "")), c.level) << c.mode << c.file;
}

class ZipReleaseTest : public ::testing::Test {
protected:
    ZipReleaseTest() {
        releasetest::AddStandardTypes(doc);
        doc.SetReadmeName("Ann");
        AddInput(doc, dir / "a" / "Tex.utx", "first texture");
        AddInput(doc, dir / "DM-Foo.unr", releasetest::MapBytes("Foo Arena", ""));
        AddInput(doc, dir / "b" / "Tex.utx", "second texture");
        AddInput(doc, dir / "Shot.JPG", std::string(3000, 'j'));
        AddInput(doc, dir / "Skipped.utx", "not ticked");
        doc.SetInputSelect((dir / "Skipped.utx").string(), false);
        AddInput(doc, dir / "Gone.utx", "deleted before the release");
        std::filesystem::remove(dir / "Gone.utx");
        doc.SetReadmeText("<!--?GameTitle--> by <!--?Author-->\n");
    }
    SMcReleaseResult Write(const std::string& name, SMcReleaseResult (*job)(CMcDoc&)) {
        doc.SetArchiveFile((dir / name).string());
        return job(doc);
    }

    TempDir dir;
    CMcDoc doc;
};

TEST_F(ZipReleaseTest, WritesSelectedInputsReadmeAndComment) {
    doc.SetZipCompressMode(1);
    doc.SetZipComment("Line 1\nLine 2\n");
    const SMcReleaseResult result = Write("out.zip", WriteZip);
    ASSERT_TRUE(result.Ok()) << result.error->GetMessage();
    EXPECT_TRUE(doc.GetZipNotification().IsDone());

    const std::string bytes = ReadFile(dir / "out.zip");
    std::string comment;
    const auto entries = releasetest::ReadZip(bytes, &comment);
    // The later Tex.utx replaces the earlier one and moves to the end.
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"Maps/DM-Foo.unr", "Textures/Tex.utx",
                                                        "Help/Shot.JPG", "Help/DM-Foo.txt"}));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].data, "second texture");
    EXPECT_EQ(entries[2].bitFlag, 0x0006);  // level 0
    EXPECT_EQ(entries[1].bitFlag, 0x0002);  // level 9
    EXPECT_EQ(entries[3].data, "Foo Arena by Ann\r\n");
    EXPECT_EQ(comment, "Line 1\nLine 2\n");
    EXPECT_EQ(result.entries, 4u);
    EXPECT_EQ(result.outputBytes, bytes.size());
}

TEST_F(ZipReleaseTest, TarKeepsDuplicatesAndAddsItsOwnReadme) {
    doc.SetZipPathMode(0);
    doc.SetGZipPathMode(2);
    doc.SetGZipComment("Unpack me\n");
    const std::vector<std::string> expected{"Tex.utx",  "DM-Foo.unr", "Tex.utx",
                                            "Shot.JPG", "DM-Foo.txt", "ReadmeTar.txt"};
    for (int compress : {0, 1}) {
        doc.SetGZipCompressMode(compress);
        const std::string name = compress ? "out.tar" : "out.tar.gz";
        const SMcReleaseResult result = Write(name, WriteGZip);
        ASSERT_TRUE(result.Ok()) << result.error->GetMessage();
        const std::string bytes = ReadFile(dir / name);
        EXPECT_EQ(bytes.substr(0, 2) == "\x1f\x8b", compress == 0) << name;
        const auto entries = releasetest::ReadTar(compress ? bytes : releasetest::Gunzip(bytes));
        EXPECT_EQ(Names(entries), expected) << name;
        ASSERT_EQ(entries.size(), expected.size());
        EXPECT_EQ(entries[0].data, "first texture");
        EXPECT_EQ(entries[4].data, "Foo Arena by Ann\r\n");
        EXPECT_EQ(entries[5].data, "Unpack me\n");
    }
}

TEST_F(ZipReleaseTest, NothingToPackGivesEmptyArchives) {
    for (const CMcInput& input : std::vector<CMcInput>(doc.GetInputs()))
        doc.SetInputSelect(input.GetName(), false);
    doc.SetReadmeText("");
    ASSERT_TRUE(Write("empty.zip", WriteZip).Ok());
    EXPECT_EQ(ReadFile(dir / "empty.zip"), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    ASSERT_TRUE(Write("empty.tar.gz", WriteGZip).Ok());
    // An empty TAR is its two end blocks.
    EXPECT_EQ(releasetest::Gunzip(ReadFile(dir / "empty.tar.gz")), std::string(1024, '\0'));
    doc.SetGZipCompressMode(1);
    ASSERT_TRUE(Write("empty.tar", WriteGZip).Ok());
    EXPECT_EQ(ReadFile(dir / "empty.tar"), std::string(1024, '\0'));
}

// Whether an existing file may be replaced is the caller's question; the
// job replaces it once the new archive is complete, keeps its permissions,
// and through a symbolic link replaces the file the link names.
TEST_F(ZipReleaseTest, ASuccessfulJobReplacesTheOldFile) {
    WriteFile(dir / "real" / "out.zip", "old archive");
    std::filesystem::permissions(dir / "real" / "out.zip", std::filesystem::perms(0640));
    std::filesystem::create_directory_symlink("real", dir / "link");
    for (const std::string name : {"real/out.zip", "link/out.zip"}) {
        for (auto job : {WriteZip, WriteGZip}) {
            WriteFile(dir / "real" / "out.zip", "old archive");
            const SMcReleaseResult result = Write(name, job);
            ASSERT_TRUE(result.Ok()) << result.error->GetMessage();
            const std::string bytes = ReadFile(dir / "real" / "out.zip");
            EXPECT_EQ(result.outputBytes, bytes.size());
            EXPECT_EQ(bytes.substr(0, 2), job == WriteZip ? "PK" : "\x1f\x8b") << name;
            EXPECT_EQ(std::filesystem::status(dir / "real" / "out.zip").permissions(),
                      std::filesystem::perms(0640));
            std::vector<std::string> left;
            for (const auto& entry : std::filesystem::directory_iterator(dir / "real"))
                left.push_back(entry.path().filename().string());
            EXPECT_EQ(left, std::vector<std::string>{"out.zip"}) << name;
        }
    }
    std::filesystem::create_symlink("out.zip", dir / "real" / "alias.zip");
    ASSERT_TRUE(Write("real/alias.zip", WriteZip).Ok());
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "real" / "alias.zip"));
}

TEST_F(ZipReleaseTest, AnOutputThatIsNotARegularFileIsRefused) {
    std::filesystem::create_directory(dir / "folder.zip");
    const SMcReleaseResult result = Write("folder.zip", WriteZip);
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(result.error->GetMessage(), (dir / "folder.zip").string() + " : Is a directory");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.zip"));
    EXPECT_TRUE(doc.GetZipNotification().IsDone());
}
