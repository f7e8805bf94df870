// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The project file: what a document writes, and that a full project
// survives loading and saving byte for byte.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/CodePage.h"
#include "foundation/Error.h"
#include "project/McDoc.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// The text with every LF written as CR LF, as project files are.
std::string CrLf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string SaveToText(const CMcDoc& doc) {
    TempDir dir;
    doc.SaveProject((dir / "p.mcp").string());
    return ReadFile(dir / "p.mcp");
}

// Every section and key, every setting set; multi-line texts with empty
// lines and leading blanks; unselected entries; two inputs.
const char* const kFullProject = R"([PathList]
Path=true,/games/ut/Maps
Path=false,/games/ut/System

[DenyList]
Deny=true,engine
Deny=false,botpack

[FileTypeList]
Count=2

[FileType_1]
Name=Map
Rules=-Suffix .unr & IsUnreal
Rules=-
Rules=-  Name /x
TargetDir=Maps
Suffixes=.u.utx
AutoSearch=true
PaneUnreal=true
PaneLevel=true
PaneHexdump=false
PaneScreenshot=true
PaneTextures=false
PanePicture=false
PaneText=true
PaneHtml=false
PaneFile=true
Select=true

[FileType_2]
Name=Text
Rules=-Suffix .txt
TargetDir=Help
Suffixes=
AutoSearch=false
PaneUnreal=false
PaneLevel=false
PaneHexdump=true
PaneScreenshot=false
PaneTextures=false
PanePicture=true
PaneText=true
PaneHtml=true
PaneFile=false
Select=false

[ZipSettings]
PathMode=2
CompressMode=1
Comment=-zip line
Comment=-
Comment=-   indented

[GZipSettings]
PathMode=1
CompressMode=1
Comment=-gzip readme

[UmodSettings]
UmodProductName=My Map
UmodProductVer=1234
UmodSetupTitle=Setup
UmodAutopTitle=Autoplay
UmodType=2
UmodArchive=1
UmodUtVer=436
UmodUt2k3Ver=2225

[ReadmeTemplate]
Name=Author
Email=a@b.c
Website=http://x
Naming=2
FileName=readme
Html=true
Text=-a
Text=-
Text=-  b

[RedirectSettings]
Source=1
Folder=/srv/www/redirect
Format=2
Signature=1
ServerFolder=/home/ut/server
Prune=true

[InputList]
Count=2

[Input_1]
FileType=Map
File=/games/ut/Maps/DM-X.unr
Select=true

[Input_2]
FileType=Text
File=/games/ut/Help/x.txt
Select=false

)";

}  // namespace

TEST(ProjectFile, NewDocumentWritesEverySectionEmpty) {
    CMcDoc doc;
    EXPECT_EQ(SaveToText(doc), CrLf(R"([PathList]

[DenyList]

[FileTypeList]
Count=0

[ZipSettings]
PathMode=0
CompressMode=0

[GZipSettings]
PathMode=0
CompressMode=0

[UmodSettings]
UmodProductName=
UmodProductVer=0
UmodSetupTitle=
UmodAutopTitle=
UmodType=0
UmodArchive=0
UmodUtVer=0
UmodUt2k3Ver=0

[ReadmeTemplate]
Name=
Email=
Website=
Naming=0
FileName=
Html=false

[RedirectSettings]
Source=0
Folder=
Format=0
Signature=0
ServerFolder=
Prune=false

[InputList]
Count=0

)"));
}

TEST(ProjectFile, FullProjectSurvivesLoadAndSave) {
    TempDir dir;
    WriteFile(dir / "full.mcp", CrLf(kFullProject));
    CMcDoc doc;
    doc.LoadProject((dir / "full.mcp").string());
    EXPECT_EQ(SaveToText(doc), CrLf(kFullProject));

    // The values as the document holds them.
    EXPECT_EQ(doc.GetReadmeText(), "a\n\n  b\n");
    EXPECT_EQ(doc.GetZipComment(), "zip line\n\n   indented\n");
    EXPECT_EQ(doc.GetFileTypes()[0].GetRules(), "Suffix .unr & IsUnreal\n\n  Name /x\n");
    EXPECT_TRUE(doc.GetReadmeHtml());
    EXPECT_EQ(doc.GetUmodUt2k3Ver(), 2225);
    EXPECT_EQ(doc.GetRedirectSource(), 1);
    EXPECT_EQ(doc.GetRedirectFolder(), "/srv/www/redirect");
    EXPECT_EQ(doc.GetRedirectFormat(), 2);
    EXPECT_EQ(doc.GetRedirectSignature(), 1);
    EXPECT_EQ(doc.GetRedirectServerFolder(), "/home/ut/server");
    EXPECT_TRUE(doc.GetRedirectPrune());
    ASSERT_EQ(doc.GetInputs().size(), 2u);
    EXPECT_EQ(doc.GetInputs()[0].GetTargetDir(), "Maps");
    EXPECT_TRUE(doc.GetInputs()[0].GetFileType().GetPaneLevel());
    EXPECT_FALSE(doc.GetInputs()[1].GetSelect());
}

TEST(ProjectFile, SettersWriteWhatTheyStore) {
    CMcDoc doc;
    doc.SetReadmeText("a\r\n\r\n  b");  // CR LF and no final line end
    doc.SetGZipComment("x\ry");
    doc.SetReadmeName("  spaced");
    const std::string text = SaveToText(doc);
    EXPECT_NE(text.find(CrLf("Html=false\nText=-a\nText=-\nText=-  b\n\n")), std::string::npos) << text;
    EXPECT_NE(text.find(CrLf("CompressMode=0\nComment=-x\nComment=-y\n\n[Umod")), std::string::npos) << text;

    // Leading blanks of a one-line text do not survive the file.
    TempDir dir;
    WriteFile(dir / "p.mcp", text);
    CMcDoc back;
    back.LoadProject((dir / "p.mcp").string());
    EXPECT_EQ(back.GetReadmeName(), "spaced");
    EXPECT_EQ(back.GetReadmeText(), "a\n\n  b\n");
}

TEST(ProjectFile, FailedSaveKeepsTheExistingFile) {
    TempDir dir;
    const std::string path = (dir / "p.mcp").string();
    WriteFile(path, "previous");
    CMcDoc doc;
    doc.SetReadmeText(std::string(3000, 'x'));  // a line no reader could take back
    EXPECT_THROW(doc.SaveProject(path), CError);
    EXPECT_EQ(ReadFile(path), "previous");

    const std::string nowhere = (dir / "missing" / "p.mcp").string();
    try {
        CMcDoc().SaveProject(nowhere);
        FAIL();
    } catch (const CError& e) {
        EXPECT_EQ(e.GetMessage(), nowhere + " : No such file or directory");
    }
}

// Texts are UTF-8. A project written on Windows holds Windows-1252 bytes: it
// is read as such and saved as UTF-8; a UTF-8 project keeps its bytes.
TEST(ProjectFile, Windows1252ProjectsAreReadAndSavedAsUtf8) {
    struct Case {
        const char* name;  // as stored in the file
        const char* ext;   // a second text of the same file
        const char* read;  // what the document holds
    };
    const Case cases[] = {
        {"Zo\xEB", "\x80 5", "Zo\xC3\xAB"},                    // Windows-1252
        {"Zo\xC3\xAB", "\xE2\x82\xAC 5", "Zo\xC3\xAB"},        // UTF-8
        {"Dvo\xC5\x99\xC3\xA1k", "", "Dvo\xC5\x99\xC3\xA1k"},  // UTF-8 beyond Latin-1
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteFile(dir / "p.mcp",
                  std::string("[ReadmeTemplate]\r\nName=") + c.name + "\r\nWebsite=" + c.ext + "\r\n");
        CMcDoc doc;
        doc.LoadProject((dir / "p.mcp").string());
        EXPECT_EQ(doc.GetReadmeName(), c.read) << c.name;
        EXPECT_TRUE(IsUtf8(doc.GetReadmeWebsite())) << c.name;
        const std::string saved = SaveToText(doc);
        EXPECT_NE(saved.find(CrLf(std::string("Name=") + c.read + "\n")), std::string::npos) << saved;
    }
}
