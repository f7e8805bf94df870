// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The release check as each writer sees the release: its readme, the UMOD
// manifests and the entry names of its path mode.
#include <gtest/gtest.h>

#include "ReleaseTestKit.h"
#include "packaging/ReleaseCheckOptions.h"

using namespace releasetest;

namespace {

std::vector<std::string> SameEntryTexts(const CMcDoc& doc, EMcReleaseKind kind) {
    std::vector<std::string> texts;
    for (const SMcFinding& f : CheckRelease(doc, ReleaseCheckOptions(doc, kind)))
        if (f.kind == EMcFindingKind::SameEntry) texts.push_back(f.text);
    return texts;
}

struct ReleaseCheckOptionsTest : ::testing::Test {
    ReleaseCheckOptionsTest() {
        AddStandardTypes(doc);
        AddType(doc, "Documents", ".txt", "Help");
        AddType(doc, "Settings", ".ini", "System");
        AddInput(doc, dir.Path() / "CTF-W00t.unr", MapBytes("W00t", ""));
        doc.SetReadmeText("generated");
    }
    testsupport::TempDir dir;
    CMcDoc doc;
};

// The generated readme of a map is Help/<map>.txt: the author's own readme
// of that name, in any case, would be lost.
TEST_F(ReleaseCheckOptionsTest, ReadmeOfTheMapsNameReplacesTheAuthors) {
    AddInput(doc, dir.Path() / "Help/ctf-w00t.txt", "the author's readme");
    for (EMcReleaseKind kind : {EMcReleaseKind::Zip, EMcReleaseKind::GZip, EMcReleaseKind::Umod}) {
        const std::vector<std::string> texts = SameEntryTexts(doc, kind);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find("the generated readme would replace the input " +
                                (dir.Path() / "Help/ctf-w00t.txt").string()),
                  std::string::npos)
            << texts[0];
    }
    doc.SetReadmeNaming(2);
    doc.SetReadmeFileName("CTF-W00t-Release");
    EXPECT_TRUE(SameEntryTexts(doc, EMcReleaseKind::Zip).empty());
    doc.SetReadmeText("");
    doc.SetReadmeNaming(0);
    EXPECT_TRUE(SameEntryTexts(doc, EMcReleaseKind::Zip).empty());
}

// A repacked UMOD's own manifests: kept in a ZIP, an error in a new UMOD.
TEST_F(ReleaseCheckOptionsTest, OldManifestsInANewUmod) {
    AddInput(doc, dir.Path() / "System/Manifest.ini", "[Setup]");
    EXPECT_TRUE(SameEntryTexts(doc, EMcReleaseKind::Zip).empty());
    const std::vector<std::string> texts = SameEntryTexts(doc, EMcReleaseKind::Umod);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("System\\Manifest.ini: the UMOD package's manifest would replace"),
              std::string::npos)
        << texts[0];
}

// Two readmes of one name in two folders are one entry only where the path
// mode drops the folders.
TEST_F(ReleaseCheckOptionsTest, SameNameInTwoFoldersByPathMode) {
    doc.SetReadmeText("");
    AddInput(doc, dir.Path() / "A/readme.txt", "a");
    AddInput(doc, dir.Path() / "B/readme.txt", "b");
    const struct {
        int pathMode;
        std::size_t findings;
    } cases[] = {{0, 1}, {1, 0}, {2, 1}};
    for (const auto& c : cases) {
        doc.SetZipPathMode(c.pathMode);
        EXPECT_EQ(SameEntryTexts(doc, EMcReleaseKind::Zip).size(), c.findings) << c.pathMode;
    }
}

}  // namespace
