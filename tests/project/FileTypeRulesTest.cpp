// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Detection rules of file types and the document's ordered list of types.
#include <gtest/gtest.h>

#include <cctype>

#include "PackageBuilder.h"
#include "ProjectFixtures.h"
#include "TestSupport.h"
#include "project/McDoc.h"

using namespace testsupport;

namespace {

CMcFileType Type(const std::string& name, const std::string& rules, bool select = true) {
    CMcFileType t;
    t.SetName(name);
    t.SetRules(rules);
    t.SetSelect(select);
    return t;
}

bool Matches(const std::string& rules, const fs::path& path) { return Type("T", rules).Matches(path.string()); }

class FileTypeRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        PackageBuilder(69).WriteTo(dir / "Core.u");
        WriteFile(dir / "Maps/DM-X.unr", "x");
        WriteFile(dir / "dm-y.UNR", "x");
        WriteFile(dir / "readme.txt", "text");
        WriteFile(dir / "readme.htm", "<p>");
        WriteFile(dir / "one", "M");
        WriteFile(dir / "setup.exe", std::string("MZ\x90\0", 4));
    }
    fs::path P(const std::string& name) const { return dir / name; }
    TempDir dir;
};

TEST_F(FileTypeRulesTest, RuleLanguage) {
    struct Case {
        const char* rules;
        const char* file;
        bool expected;
    };
    const Case cases[] = {
        {"Suffix .unr", "Maps/DM-X.unr", true},
        {"Suffix .unr", "dm-y.UNR", true},
        {"Suffix unr", "Maps/DM-X.unr", false},
        {"sUFFIX .UNR", "Maps/DM-X.unr", true},
        {"IsUnreal & Suffix .u", "Core.u", true},
        {"isunreal &suffix .U", "Core.u", true},
        {"IsUnreal& Suffix .u", "Core.u", false},
        {"Suffix .u & IsUnreal", "readme.txt", false},
        // "Suffix" becomes the argument of IsUnreal; ".u" is no keyword.
        {"IsUnreal Suffix .u", "Core.u", false},
        // One token, no keyword.
        {"IsUnreal&Suffix", "Core.u", false},
        {"Bogus", "readme.txt", false},
        {"Suffix .txt\nSuffix .htm", "readme.txt", true},
        {"Suffix .txt\nSuffix .htm", "readme.htm", true},
        {"Suffix .txt\nSuffix .htm", "Core.u", false},
        // An empty line between two lines has no terms and is true.
        {"Suffix .a\n\nSuffix .b", "Core.u", true},
        {" \t& &\n", "Core.u", true},
        // A final line feed opens no empty line.
        {"Suffix .a\n", "Core.u", false},
        {"", "Core.u", false},
        {"IsExe", "setup.exe", true},
        {"IsExe", "one", false},
        {"NotExe", "one", true},
        {"NotExe", "setup.exe", false},
        {"NotUnreal", "readme.txt", true},
        {"NotUnreal & NotU1 & NotUT & NotUT2003 & NotU2", "readme.txt", true},
        {"IsUnreal", "readme.txt", false},
        // An argument the keyword does not take is dropped.
        {"IsUnreal anything", "Core.u", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Matches(c.rules, P(c.file)), c.expected) << "rules '" << c.rules << "' on " << c.file;
}

TEST_F(FileTypeRulesTest, PathTestsSeeTheWholePath) {
    const std::string path = P("Maps/DM-X.unr").string();
    std::string upper = path;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(Matches("Prefix " + dir.Path().string(), path));
    EXPECT_TRUE(Matches("Prefix " + upper.substr(0, upper.size() - 4), path));
    EXPECT_TRUE(Matches("Prefix", path));
    EXPECT_FALSE(Matches("Prefix /nowhere/", path));
    EXPECT_TRUE(Matches("Name " + upper, path));
    EXPECT_FALSE(Matches("Name DM-X.unr", path));
}

TEST_F(FileTypeRulesTest, GameTestsFollowThePackageVersion) {
    struct Case {
        std::uint16_t version;
        bool u1, ut, ut2003;
    };
    const Case cases[] = {
        {61, true, false, false},  {68, true, false, false},   {69, false, true, false},
        {99, false, true, false},  {100, false, false, false}, {118, false, false, false},
        {119, false, false, true}, {128, false, false, true},
    };
    for (const Case& c : cases) {
        const fs::path file = P("v" + std::to_string(c.version) + ".u");
        PackageBuilder(c.version).WriteTo(file);
        SCOPED_TRACE(c.version);
        EXPECT_TRUE(Matches("IsUnreal", file));
        EXPECT_EQ(Matches("IsU1", file), c.u1);
        EXPECT_EQ(Matches("IsUT", file), c.ut);
        EXPECT_EQ(Matches("IsUT2003", file), c.ut2003);
        EXPECT_EQ(Matches("IsU2", file), c.ut2003);
        EXPECT_EQ(Matches("NotU1", file), !c.u1);
        EXPECT_EQ(Matches("NotUT", file), !c.ut);
        EXPECT_EQ(Matches("NotUT2003", file), !c.ut2003);
    }
}

TEST_F(FileTypeRulesTest, OnlyExistingPathsMatch) {
    EXPECT_FALSE(Matches("\n", P("missing.u")));
    EXPECT_FALSE(Matches("NotExe", P("missing.u")));
    // A directory exists; only the rules decide, and it is no file to open.
    EXPECT_TRUE(Matches("\n", P("Maps")));
    EXPECT_FALSE(Matches("IsExe", P("Maps")));
    EXPECT_FALSE(Matches("IsUnreal", P("Maps")));
    EXPECT_TRUE(Matches("NotUnreal & NotExe", P("Maps")));
}

TEST_F(FileTypeRulesTest, DetectionTakesTheFirstSelectedMatch) {
    CMcDoc doc;
    doc.AddFileType(Type("Everything off", "\n", false));
    doc.AddFileType(Type("Texts", "Suffix .txt"));
    doc.AddFileType(Type("Everything", "\n"));
    EXPECT_EQ(doc.DetectFileType(P("readme.txt").string())->GetName(), "Texts");
    EXPECT_EQ(doc.DetectFileType(P("Core.u").string())->GetName(), "Everything");
    EXPECT_FALSE(doc.DetectFileType(P("missing.txt").string()));
    doc.SetFileTypeSelect("everything", false);
    EXPECT_FALSE(doc.DetectFileType(P("Core.u").string()));
}

TEST_F(FileTypeRulesTest, TypeListEdits) {
    CMcDoc doc;
    doc.AddFileType(Type("Texts", "Suffix .txt"));
    doc.AddFileType(Type("Pages", "Suffix .htm"));
    doc.AddFileType(Type("TEXTS", "Suffix .u"));  // same name: ignored
    ASSERT_EQ(doc.GetFileTypes().size(), 2u);
    doc.AddInput(P("readme.txt").string());
    doc.AddInput(P("readme.htm").string());
    ASSERT_EQ(doc.GetInputs().size(), 2u);

    doc.SetModified(false);
    doc.MoveFileTypeUp("texts");
    doc.MoveFileTypeDown("pages");
    doc.MoveFileTypeDown("nothing");
    EXPECT_FALSE(doc.IsModified());
    doc.MoveFileTypeDown("texts");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetFileTypes()[0].GetName(), "Pages");

    // Replacing drops the inputs of the old type and may rename it.
    doc.ReplaceFileType("pages", Type("Html", "Suffix .htm"));
    EXPECT_EQ(doc.GetFileTypes()[0].GetName(), "Html");
    ASSERT_EQ(doc.GetInputs().size(), 1u);
    EXPECT_EQ(doc.GetInputs()[0].GetFileType().GetName(), "Texts");

    // Deleting passes a name that lives in the list itself.
    doc.SetModified(false);
    doc.DeleteFileType(doc.GetFileTypes()[1].GetName());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.GetInputs().empty());
    ASSERT_EQ(doc.GetFileTypes().size(), 1u);
    EXPECT_FALSE(doc.HasFileType("texts"));
    EXPECT_FALSE(doc.GetFileTypeSelect("texts"));
    EXPECT_EQ(doc.GetFileType("texts").GetName(), "");
}

// A project file may list one path twice under two types: deleting or
// replacing either type removes every input of that path, and the path can
// be added again afterwards.
TEST_F(FileTypeRulesTest, TypeEditsRemoveEveryInputOfTheTypesPaths) {
    for (const bool replace : {false, true}) {
        WriteFile(dir / "p.mcp",
                  "[FileTypeList]\nCount=2\n[FileType_1]\nName=Texts\nRules=-Suffix .txt\nSelect=true\n"
                  "[FileType_2]\nName=Other\nRules=-Suffix .htm\nSelect=true\n"
                  "[InputList]\nCount=3\n"
                  "[Input_1]\nFileType=Texts\nFile=" +
                      P("readme.txt").string() +
                      "\nSelect=true\n"
                      "[Input_2]\nFileType=Other\nFile=" +
                      P("README.TXT").string() +
                      "\nSelect=true\n"
                      "[Input_3]\nFileType=Other\nFile=" +
                      P("readme.htm").string() + "\nSelect=true\n");
        CMcDoc doc;
        doc.LoadProject((dir / "p.mcp").string());
        ASSERT_EQ(doc.GetInputs().size(), 3u);
        EXPECT_TRUE(doc.HasInput(P("Readme.Txt").string()));
        if (replace)
            doc.ReplaceFileType("texts", Type("Texts", "Suffix .txt"));
        else
            doc.DeleteFileType("texts");
        EXPECT_EQ(InputPaths(doc), std::vector<std::string>{P("readme.htm").string()}) << replace;
        EXPECT_FALSE(doc.HasInput(P("readme.txt").string()));
        doc.AddInput(P("readme.txt").string());
        EXPECT_EQ(doc.GetInputs().size(), replace ? 2u : 1u) << replace;
    }
}

// Editing a type keeps its inputs: a field other than the rules changes
// only their copy of the type; new rules sort them again, and only a file
// that no type accepts any more leaves the project.
TEST_F(FileTypeRulesTest, TypeEditsKeepTheInputs) {
    CMcDoc doc;
    doc.AddFileType(Type("Texts", "Suffix .txt\nSuffix .htm"));
    doc.AddFileType(Type("Pages", "Suffix .htm"));
    doc.AddInput(P("readme.txt").string());
    doc.AddInput(P("readme.htm").string());
    ASSERT_EQ(doc.GetInputs().size(), 2u);

    CMcFileType texts = doc.GetFileType("Texts");
    texts.SetTargetDir("Help");
    texts.SetName("Docs");
    doc.SetModified(false);
    doc.EditFileType("texts", texts);
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(doc.GetInputs().size(), 2u);
    for (const CMcInput& in : doc.GetInputs()) {
        EXPECT_EQ(in.GetFileType().GetName(), "Docs");
        EXPECT_EQ(in.GetTargetDir(), "Help");
    }

    // Half-typed rules change nothing yet; sorting again moves the page to
    // the other type and removes the text file, which nothing accepts.
    texts.SetRules("Suff");
    doc.EditFileType("Docs", texts);
    EXPECT_EQ(doc.GetInputs().size(), 2u);
    EXPECT_EQ(doc.ReclassifyInputs("docs"), std::vector<std::string>{P("readme.txt").string()});
    ASSERT_EQ(InputPaths(doc), std::vector<std::string>{P("readme.htm").string()});
    EXPECT_EQ(doc.GetInputs()[0].GetFileType().GetName(), "Pages");

    // Rules that still accept a file keep it with its type, though an
    // earlier type accepts it too.
    texts.SetRules("Suffix .htm");
    doc.EditFileType("Docs", texts);
    EXPECT_TRUE(doc.ReclassifyInputs("Pages").empty());
    EXPECT_EQ(doc.GetInputs()[0].GetFileType().GetName(), "Pages");
}

}  // namespace
