// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Loading a project merges it into what the document already holds.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/Error.h"
#include "project/McDoc.h"


using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

class ProjectMerge : public ::testing::Test {
protected:
    // Loads a project file with these contents into doc_.
    void Load(const std::string& text) {
        WriteFile(dir_ / "p.mcp", text);
        doc_.LoadProject((dir_ / "p.mcp").string());
    }

    static CMcFileType Type(const char* name, const char* rules, const char* target, bool select) {
        CMcFileType type;
        type.SetName(name);
        type.SetRules(rules);
        type.SetTargetDir(target);
        type.SetSelect(select);
        return type;
    }

    std::vector<std::string> Entries(const CMcString_l& list) {
        std::vector<std::string> out;
        for (const CMcString& s : list) out.push_back((s.GetSelect() ? "+" : "-") + s.Get());
        return out;
    }

    TempDir dir_;
    CMcDoc doc_;
};

}  // namespace

TEST_F(ProjectMerge, PathAndDenyEntries) {
    doc_.AddPath("/Games/UT");
    doc_.AddDeny("engine");
    doc_.SetDenySelect("engine", true);
    Load("[PathList]\n"
         "Path=TRUE,/games/ut\n"  // known: only the check mark
         "Path=false,/b\n"
         "Path=/skipped\n"
         "Path=yes,/skipped\n"
         "[DenyList]\n"
         "Deny=false,ENGINE\n"
         "Deny=True,core\n"
         "[PathList]\n"
         "Path=true, /c\n");
    EXPECT_EQ(Entries(doc_.GetPaths()), (std::vector<std::string>{"+/Games/UT", "-/b", "+ /c"}));
    EXPECT_EQ(Entries(doc_.GetDenyList()), (std::vector<std::string>{"-engine", "+core"}));
    EXPECT_FALSE(doc_.IsModified());
}

TEST_F(ProjectMerge, KnownFileTypesKeepTheirDefinition) {
    doc_.AddFileType(Type("Maps", "Suffix .unr", "Maps", true));
    Load("[FileTypeList]\nCount=3\n"
         "[FileType_1]\nName=MAPS\nRules=-Suffix .ut2\nTargetDir=Elsewhere\nSelect=false\n"
         "[FileType_2]\nName=Code\nRules=-Suffix .u\nTargetDir=System\nSelect=true\n");
    // FileType_3 is missing: it gives a type with an empty name.
    const CMcFileType_l& types = doc_.GetFileTypes();
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0].GetName(), "Maps");
    EXPECT_EQ(types[0].GetRules(), "Suffix .unr");
    EXPECT_EQ(types[0].GetTargetDir(), "Maps");
    EXPECT_FALSE(types[0].GetSelect());
    EXPECT_EQ(types[1].GetName(), "Code");
    EXPECT_EQ(types[1].GetRules(), "Suffix .u\n");
    EXPECT_EQ(types[2], CMcFileType());
}

TEST_F(ProjectMerge, CountsBeyondTheFileCostNothing) {
    // Reading two billion sections would never end.
    Load("[FileTypeList]\nCount=2000000000\n[FileType_2]\nName=Two\n"
         "[InputList]\nCount=2000000000\n[Input_7]\nFileType=Two\nFile=/x\nSelect=true\n");
    // FileType_1 (missing, empty name), Two; the later missing ones merge
    // into the first empty-named type. Missing inputs have no file and are
    // no inputs at all.
    ASSERT_EQ(doc_.GetFileTypes().size(), 2u);
    EXPECT_EQ(doc_.GetFileTypes()[1].GetName(), "Two");
    ASSERT_EQ(doc_.GetInputs().size(), 1u);
    EXPECT_EQ(doc_.GetInputs()[0].GetFile().GetPath(), "/x");
}

TEST_F(ProjectMerge, InputsOfUnknownTypesAreDroppedWithTheirPath) {
    doc_.AddFileType(Type("Map", "Suffix .unr", "Maps", true));
    Load("[InputList]\nCount=4\n"
         "[Input_1]\nFileType=map\nFile=/a/DM-A.unr\nSelect=true\n"
         "[Input_2]\nFileType=Gone\nFile=/a/x.u\nSelect=true\n"
         "[Input_3]\nFileType=Map\nFile=/A/X.U\nSelect=true\n"
         "[Input_4]\nFileType=Map\nFile=/a/DM-A.unr\nSelect=false\n");
    const CMcInput_l& inputs = doc_.GetInputs();
    ASSERT_EQ(inputs.size(), 2u);  // duplicates stay; /a/x.u goes with its twin
    EXPECT_EQ(inputs[0].GetFile().GetPath(), "/a/DM-A.unr");
    EXPECT_EQ(inputs[1].GetFile().GetPath(), "/a/DM-A.unr");
    // The document's definition of the type, under its own spelling.
    EXPECT_EQ(inputs[0].GetFileType().GetName(), "Map");
    EXPECT_EQ(inputs[0].GetTargetDir(), "Maps");
    EXPECT_EQ(inputs[0].GetFileType().GetRules(), "Suffix .unr");
    EXPECT_FALSE(inputs[1].GetSelect());
}

TEST_F(ProjectMerge, SettingsAreReplacedAndMissingKeysReset) {
    doc_.SetReadmeNaming(2);
    doc_.SetReadmeText("old");
    doc_.SetUmodProductName("old");
    // A project older than the redirect settings: the page's defaults.
    doc_.SetRedirectSource(1);
    doc_.SetRedirectServerFolder("/old/server");
    doc_.SetRedirectPrune(true);
    Load("[ZipSettings]\nPathMode=1x\nCompressMode=junk\n"
         "[ReadmeTemplate]\nHtml=TRUE\nText=no dash\nText=-kept\n");
    EXPECT_EQ(doc_.GetZipPathMode(), 1);
    EXPECT_EQ(doc_.GetZipCompressMode(), 0);
    EXPECT_EQ(doc_.GetReadmeNaming(), 0);
    EXPECT_TRUE(doc_.GetReadmeHtml());
    EXPECT_EQ(doc_.GetReadmeText(), "kept\n");
    EXPECT_EQ(doc_.GetUmodProductName(), "");
    EXPECT_EQ(doc_.GetRedirectSource(), 0);
    EXPECT_EQ(doc_.GetRedirectServerFolder(), "");
    EXPECT_FALSE(doc_.GetRedirectPrune());
    EXPECT_FALSE(doc_.IsModified());
}

TEST_F(ProjectMerge, AFileThatFailsChangesNothing) {
    doc_.AddPath("/kept");
    doc_.SetReadmeName("kept");
    const std::string path = (dir_ / "bad.mcp").string();
    for (const char* text : {"[PathList]\nPath=true,/new\n[ZipSettings]\nbroken line\n", "no header\n"}) {
        WriteFile(path, text);
        EXPECT_THROW(doc_.LoadProject(path), CError) << text;
    }
    try {
        doc_.LoadProject((dir_ / "none.mcp").string());
        FAIL();
    } catch (const CError& e) {
        EXPECT_EQ(e.GetMessage(), (dir_ / "none.mcp").string() + " : No such file or directory");
    }
    EXPECT_EQ(Entries(doc_.GetPaths()), (std::vector<std::string>{"-/kept"}));
    EXPECT_EQ(doc_.GetReadmeName(), "kept");
    EXPECT_TRUE(doc_.IsModified());
}
