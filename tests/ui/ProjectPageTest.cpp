// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The Project tab: tool bar, Paths, File Types and Readme pages, and the
// window's close question, driven through the controls' object names.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "ProjectFixtures.h"
#include "TestSupport.h"
#include "UiTestKit.h"
#include "ui/FileBrowser.h"
#include "ui/UiControls.h"

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

class ProjectPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = MakeWindow((dir / "modcrate").string());
        window->show();
    }

    QToolButton* Button(const char* name) { return Find<QToolButton>(window.get(), name); }
    void ShowProjectPage(int index) {
        Find<QTabWidget>(window.get(), "MainPageControl")->setCurrentIndex(0);
        Find<QTabWidget>(window.get(), "ProjectPageControl")->setCurrentIndex(index);
    }
    CMcDoc& Doc() { return window->GetDoc(); }

    TempDir dir;
    CDialogScript script;
    std::unique_ptr<TMcDialog> window;
};

}  // namespace

TEST_F(ProjectPageTest, CloseAsksOnlyWhenModified) {
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(script.questions.empty());

    window->show();
    Doc().SetReadmeName("Me");
    script.disposalAnswer = false;
    EXPECT_FALSE(window->close());
    ASSERT_EQ(script.questions, std::vector<std::string>{"Exit Modcrate anyway ?"});
    script.disposalAnswer = true;
    EXPECT_TRUE(window->close());
}

TEST_F(ProjectPageTest, OpenAnsweredCancelKeepsTheDocument) {
    Doc().SetReadmeName("Kept");
    script.disposalAnswer = false;
    bool asked = false;
    script.answers.askOpenFile = [&](const std::string&) -> std::optional<std::string> {
        asked = true;
        return std::nullopt;
    };
    Button("ProjectOpenBitBtn")->click();
    EXPECT_EQ(script.questions, std::vector<std::string>{"Open a document anyway ?"});
    EXPECT_FALSE(asked);
    EXPECT_EQ(Doc().GetReadmeName(), "Kept");
    EXPECT_TRUE(Doc().IsModified());
}

TEST_F(ProjectPageTest, SaveButtonFollowsTheModifiedFlagAcrossOpenSaveAndChange) {
    const fs::path project = dir / "p.mcp";
    Doc().SetReadmeName("Author");
    window->Populate();
    EXPECT_TRUE(Button("ProjectSaveBitBtn")->isEnabled());

    script.answers.askSaveFile = [&](const std::string& mask, const std::string& name) {
        EXPECT_EQ(mask, "*.mcp");
        EXPECT_EQ(name, "");
        return std::optional<std::string>(project.string());
    };
    Button("ProjectSaveBitBtn")->click();
    EXPECT_FALSE(Button("ProjectSaveBitBtn")->isEnabled());
    EXPECT_EQ(Find<QLabel>(window.get(), "ProjectProjectPanel")->text(), "p.mcp");

    ShowProjectPage(3);
    QTest::keyClicks(Find<QLineEdit>(window.get(), "ProjectReadmeEmailEdit"), "a@b");
    EXPECT_EQ(Doc().GetReadmeEmail(), "a@b");
    ShowProjectPage(0);
    EXPECT_TRUE(Button("ProjectSaveBitBtn")->isEnabled());

    script.answers.askOpenFile = [&](const std::string&) {
        return std::optional<std::string>(project.string());
    };
    Button("ProjectOpenBitBtn")->click();
    EXPECT_EQ(Doc().GetReadmeName(), "Author");
    EXPECT_EQ(Doc().GetReadmeEmail(), "");
    EXPECT_FALSE(Button("ProjectSaveBitBtn")->isEnabled());
}

TEST_F(ProjectPageTest, FailedOpenShowsTheErrorAndLeavesTheDefaults) {
    const fs::path broken = dir / "broken.mcp";
    WriteFile(broken, "[PathList]\r\nPath=" + std::string(70000, 'x') + "\r\n");
    Doc().SetReadmeName("Lost");
    script.answers.askOpenFile = [&](const std::string&) {
        return std::optional<std::string>(broken.string());
    };
    Button("ProjectOpenBitBtn")->click();
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_TRUE(script.errors[0].contains("broken.mcp"));
    EXPECT_EQ(Doc().GetReadmeName(), "");
    EXPECT_TRUE(Doc().GetProjectFile().IsEmpty());
}

TEST_F(ProjectPageTest, SavingANewProjectOffersTheMapName) {
    Doc().AddFileType([] {
        CMcFileType maps = SelectedType("Maps", "Suffix .unr");
        maps.SetPaneLevel(true);
        return maps;
    }());
    const fs::path map = dir / "Maps" / "DM-Test.unr";
    WriteFile(map, "x");
    Doc().AddInput(map.string());
    ASSERT_TRUE(Doc().HasInput(map.string()));
    window->Populate();
    std::string offered;
    script.answers.askSaveFile = [&](const std::string&, const std::string& name) {
        offered = name;
        return std::optional<std::string>();
    };
    Button("ProjectSaveBitBtn")->click();
    EXPECT_EQ(offered, "DM-Test");
    // The project file now names the map, so the panel shows it.
    EXPECT_EQ(Find<QLabel>(window.get(), "ProjectProjectPanel")->text(), "DM-Test.unr");
}

TEST_F(ProjectPageTest, AddingAGamePathAddsItsStandardSubfoldersTicked) {
    const fs::path game = dir / "UT2003";
    for (const char* sub : {"System", "Textures", "Maps"}) fs::create_directories(game / sub);
    fs::create_directories(game / "Other");
    ShowProjectPage(0);
    auto* directories = Find<TMcDirectoryListBox>(window.get(), "ProjectPathsDirectoryListBox");
    directories->SetDirectory(QString::fromStdString(game.string()));
    EXPECT_EQ(Find<QLabel>(window.get(), "ProjectPathsPathPanel")->text().toStdString(), game.string());
    auto* add = Button("ProjectPathsAddBitBtn");
    ASSERT_TRUE(add->isEnabled());
    add->click();
    auto* list = Find<QListWidget>(window.get(), "ProjectPathsCheckListBox");
    std::vector<std::string> rows;
    for (int i = 0; i < list->count(); ++i) {
        rows.push_back(list->item(i)->text().toStdString());
        EXPECT_EQ(list->item(i)->checkState(), Qt::Checked) << rows.back();
    }
    const std::string g = game.string();
    EXPECT_EQ(rows, (std::vector<std::string>{g, g + "/Textures", g + "/System", g + "/Maps"}));
    EXPECT_FALSE(add->isEnabled());

    // Unticking a row applies to the document; Up moves the chosen row.
    list->setCurrentRow(2);
    list->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(Doc().GetPathSelect(g + "/System"));
    Button("ProjectPathsMoveUpBitBtn")->click();
    EXPECT_EQ(Doc().GetPaths()[1].GetName(), g + "/System");
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    Button("ProjectPathsDeleteBitBtn")->click();
    EXPECT_FALSE(Doc().HasPath(g + "/System"));
}

// The Game button makes the chosen folder the project's game folder when
// its System holds a game's ini; chosen again, none is.
TEST_F(ProjectPageTest, TheGameButtonSetsTheGameFolder) {
    const fs::path server = dir / "server";
    WriteFile(server / "System" / "UT2004.ini", "[Core.System]\nPaths=../System/*.u\n");
    fs::create_directories(dir / "plain");
    ShowProjectPage(0);
    auto* directories = Find<TMcDirectoryListBox>(window.get(), "ProjectPathsDirectoryListBox");
    auto* panel = Find<QLabel>(window.get(), "ProjectPathsGamePanel");
    EXPECT_EQ(panel->text(), "Game folder: none chosen; the installed games are used");
    directories->SetDirectory(QString::fromStdString((dir / "plain").string()));
    Button("ProjectPathsGameBitBtn")->click();
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_TRUE(script.errors[0].contains("Not a game folder")) << script.errors[0].toStdString();
    EXPECT_EQ(Doc().GetGameFolder(), "");
    directories->SetDirectory(QString::fromStdString(server.string()));
    Button("ProjectPathsGameBitBtn")->click();
    EXPECT_EQ(Doc().GetGameFolder(), server.string());
    EXPECT_EQ(panel->text().toStdString(), "Game folder: " + server.string() + " (Unreal Tournament 2004)");
    Button("ProjectPathsGameBitBtn")->click();
    EXPECT_EQ(Doc().GetGameFolder(), "");
}

TEST_F(ProjectPageTest, FileTypeEditsKeepTheInputsTheTypesStillAccept) {
    Doc().AddFileType(SelectedType("Maps", "Suffix .unr"));
    Doc().AddFileType(SelectedType("Code", "Suffix .u"));
    const fs::path map = dir / "DM-A.unr";
    WriteFile(map, "x");
    Doc().AddInput(map.string());
    ASSERT_TRUE(Doc().HasInput(map.string()));
    ShowProjectPage(2);
    auto* list = Find<QListWidget>(window.get(), "ProjectFileTypeCheckListBox");
    ASSERT_EQ(list->count(), 2);
    list->setCurrentRow(0);
    auto* name = Find<QLineEdit>(window.get(), "ProjectFileTypesNameEdit");
    EXPECT_EQ(name->text(), "Maps");

    // Ticks change the select only.
    list->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(Doc().GetFileTypeSelect("Maps"));
    EXPECT_TRUE(Doc().HasInput(map.string()));

    // A taken name, the type's own in other letter case too, is not applied
    // but stays as typed; typing on to a free name applies it.
    for (const char* taken : {"code", "MAPS"}) {
        name->selectAll();
        name->insert(taken);
        EXPECT_EQ(name->text(), taken);
        EXPECT_EQ(list->item(0)->text(), "Maps") << taken;
    }
    name->selectAll();
    QTest::keyClicks(name, "Code2");
    EXPECT_EQ(name->text(), "Code2");
    EXPECT_EQ(list->item(0)->text(), "Code2");
    EXPECT_EQ(Doc().GetInputs().at(0).GetFileType().GetName(), "Code2");

    // Editing a field keeps the input with the new definition.
    QTest::keyClicks(Find<QLineEdit>(window.get(), "ProjectFileTypesTargetDirEdit"), "Maps");
    EXPECT_EQ(Doc().GetFileType("Code2").GetTargetDir(), "Maps");
    ASSERT_TRUE(Doc().HasInput(map.string()));
    EXPECT_EQ(Doc().GetInputs().at(0).GetTargetDir(), "Maps");

    // The rule button inserts the keyword at the caret and stores it; the
    // input stays while the rules are being typed, and leaves, named in a
    // message, once they are left rejecting it.
    std::vector<QString> messages;
    script.answers.showMessage = [&](const QString& text) { messages.push_back(text); };
    auto* rules = Find<QPlainTextEdit>(window.get(), "ProjectFileTypesRulesMemo");
    rules->moveCursor(QTextCursor::Start);
    Button("ProjectFileTypesRulesAddBitBtn")->click();
    EXPECT_EQ(Doc().GetFileType("Code2").GetRules(), "IsExeSuffix .unr");
    EXPECT_TRUE(Doc().HasInput(map.string()));
    EXPECT_TRUE(messages.empty());
    list->setCurrentRow(1);
    EXPECT_FALSE(Doc().HasInput(map.string()));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(QString::fromStdString(map.string()))) << messages[0].toStdString();

    // Without a chosen row every field is empty and disabled.
    list->setCurrentRow(-1);
    EXPECT_FALSE(name->isEnabled());
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_TRUE(rules->toPlainText().isEmpty());
    EXPECT_FALSE(Find<QCheckBox>(window.get(), "ProjectFileTypesPaneLevelCheckBox")->isChecked());

    // New adds one "Untitled" type at most, and chooses it for editing.
    Button("ProjectFileTypeNewBitBtn")->click();
    Button("ProjectFileTypeNewBitBtn")->click();
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(), "Untitled");
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(name->text(), "Untitled");
    QTest::keyClicks(Find<QLineEdit>(window.get(), "ProjectFileTypesAutoSearchEdit"), ".u");
    EXPECT_EQ(Doc().GetFileType("Untitled").GetSuffixes(), ".u");
    EXPECT_EQ(Doc().GetFileType("Code").GetSuffixes(), ".u.utx");
}

// Every memo keeps its caret where the typing left it, whatever the text.
TEST_F(ProjectPageTest, TypingInAMemoKeepsTheCaretAndTheCharacters) {
    Doc().AddFileType(SelectedType("Maps", "Suffix .unr"));
    struct Case {
        int page;
        const char* memo;
        std::string (*stored)(const CMcDoc&);
    };
    const Case cases[] = {
        {2, "ProjectFileTypesRulesMemo", [](const CMcDoc& d) { return d.GetFileType("Maps").GetRules(); }},
        {3, "ProjectReadmeMemo", [](const CMcDoc& d) { return d.GetReadmeText(); }},
    };
    for (const Case& c : cases) {
        ShowProjectPage(c.page);
        if (c.page == 2) Find<QListWidget>(window.get(), "ProjectFileTypeCheckListBox")->setCurrentRow(0);
        auto* memo = Find<QPlainTextEdit>(window.get(), c.memo);
        memo->moveCursor(QTextCursor::End);
        const QString typed = QString::fromUtf8("\nDvo\xC5\x99\xC3\xA1k \xE2\x82\xAC");  // Dvořák €
        TypeText(memo, typed);
        EXPECT_TRUE(memo->toPlainText().endsWith(typed)) << c.memo;
        EXPECT_EQ(memo->textCursor().position(), memo->toPlainText().size()) << c.memo;
        EXPECT_EQ(c.stored(Doc()), memo->toPlainText().toStdString()) << c.memo;
    }
}

TEST_F(ProjectPageTest, ReadmeFileNameEditIsGreyUnlessManualButKeepsItsText) {
    Doc().SetReadmeFileName("readme.txt");
    Doc().SetReadmeNaming(0);
    ShowProjectPage(3);
    auto* fileName = Find<QLineEdit>(window.get(), "ProjectReadmeFileNameEdit");
    EXPECT_FALSE(fileName->isEnabled());
    EXPECT_EQ(fileName->text(), "readme.txt");
    auto* group = Find<TMcRadioGroup>(window.get(), "ProjectReadmeRadioGroup");
    group->Item(2)->click();
    EXPECT_EQ(Doc().GetReadmeNaming(), 2);
    EXPECT_TRUE(fileName->isEnabled());
    group->Item(1)->click();
    EXPECT_FALSE(fileName->isEnabled());
    EXPECT_EQ(fileName->text(), "readme.txt");

    // The template buttons follow the memo's text.
    auto* memo = Find<QPlainTextEdit>(window.get(), "ProjectReadmeMemo");
    EXPECT_FALSE(Button("ProjectReadmePreviewBitBtn")->isEnabled());
    QTest::keyClicks(memo, "<!--?Author-->");
    EXPECT_EQ(Doc().GetReadmeText(), "<!--?Author-->");
    EXPECT_TRUE(Button("ProjectReadmePreviewBitBtn")->isEnabled());
    Doc().SetReadmeName("Me");
    std::string shown;
    script.answers.showReadme = [&](const std::string& text) { shown = text; };
    Button("ProjectReadmePreviewBitBtn")->click();
    EXPECT_NE(shown.find("Me"), std::string::npos);
    // New asks before it erases the text.
    script.disposalAnswer = false;
    Button("ProjectReadmeNewBitBtn")->click();
    EXPECT_EQ(Doc().GetReadmeText(), "<!--?Author-->");
    EXPECT_EQ(script.questions, std::vector<std::string>{kEraseTextQuestion});
    script.disposalAnswer = true;
    Button("ProjectReadmeNewBitBtn")->click();
    EXPECT_EQ(Doc().GetReadmeText(), "");
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_FALSE(Button("ProjectReadmeNewBitBtn")->isEnabled());
}

TEST_F(ProjectPageTest, SearchPathsWithUtf8NamesShowAndTickAsFileNames) {
    const std::string path = (dir / "Cartes \xC3\xA9t\xC3\xA9").string();
    fs::create_directories(path);
    Doc().AddPath(path);
    Doc().SetPathSelect(path, true);
    ShowProjectPage(0);
    window->Populate();
    auto* list = Find<QListWidget>(window.get(), "ProjectPathsCheckListBox");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QString::fromUtf8(path.c_str()));
    list->setCurrentRow(0);
    list->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(Doc().GetPathSelect(path));
    Button("ProjectPathsDeleteBitBtn")->click();
    EXPECT_FALSE(Doc().HasPath(path));
}

// Adding to a deny list of hundreds of names shows the entry it made.
TEST_F(ProjectPageTest, AddingToTheDenyListChoosesTheNewEntry) {
    fs::create_directories(dir / "System");
    testsupport::WriteFile(dir / "System" / "ZZMyMod.u", "x");
    ShowProjectPage(1);
    window->Populate();
    auto* files = Find<TMcFileListBox>(window.get(), "ProjectDenyFileListBox");
    files->SetDirectory(PathToQ((dir / "System").string()));
    ASSERT_EQ(files->count(), 1);
    files->item(0)->setSelected(true);
    Button("ProjectDenyAddBitBtn")->click();
    auto* list = Find<QListWidget>(window.get(), "ProjectDenyCheckListBox");
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(), "zzmymod");
    EXPECT_EQ(list->currentItem()->checkState(), Qt::Checked);
    EXPECT_TRUE(Doc().GetDenySelect("zzmymod"));
}
