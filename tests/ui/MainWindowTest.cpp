// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "TestSupport.h"
#include "UiTestKit.h"

// Drives the main window from outside: controls are found by object name, and results are read
// back from the document the window owns. A CDialogScript is set up before the window in each
// test, so that questions and file dialogs are answered and recorded without a person. Tests that
// send keys first show and activate the window, since shortcuts depend on focus. Changes made
// straight on the document need Populate before the controls follow them.
TEST(MainWindow, StartsWithCaptionPagesAndCleanDocument) {
    CDialogScript script;
    auto window = MakeWindow("/nonexistent/modcrate");
    // One version everywhere: the caption's is the program's.
    EXPECT_EQ(window->windowTitle(), "Modcrate - V" MODCRATE_VERSION);
    auto* pages = Find<QTabWidget>(window.get(), "MainPageControl");
    ASSERT_EQ(pages->count(), 3);
    // Shown without the ampersands, which mark the Alt keys.
    EXPECT_EQ(pages->tabText(0), "&Project");
    EXPECT_EQ(pages->tabText(1), "&Files");
    EXPECT_EQ(pages->tabText(2), "&Archive");
    EXPECT_FALSE(window->GetDoc().IsModified());
    EXPECT_FALSE(Find<QToolButton>(window.get(), "ProjectSaveBitBtn")->isEnabled());
}

// The keys of the project's tool bar and of quitting work from anywhere in
// the window and ask what their buttons ask; Alt and a tab's letter choose
// the page; the window is as small as a magnified screen needs.
TEST(MainWindow, KeyboardShortcuts) {
    CDialogScript script;
    // Every question is answered with a refusal, so each shortcut stops there and the changed
    // document is still present for the next case.
    script.disposalAnswer = false;
    std::vector<std::string> saveMasks;
    script.answers.askSaveFile = [&](const std::string& mask, const std::string&) {
        saveMasks.push_back(mask);
        // An empty optional is a cancelled save dialog: the mask is recorded, but no file is
        // chosen.
        return std::optional<std::string>();
    };
    auto window = MakeWindow("/nonexistent/modcrate");
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The change makes the document modified; without it there would be nothing to ask about.
    window->GetDoc().SetReadmeName("changed");
    struct Case {
        QKeySequence keys;
        const char* question;
    };
    const Case cases[] = {
        {QKeySequence::New, "Erase document anyway ?"},
        {QKeySequence::Open, "Open a document anyway ?"},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), "Exit Modcrate anyway ?"},
    };
    for (const Case& c : cases) {
        script.questions.clear();
        QTest::keySequence(window.get(), c.keys);
        // Comparing the whole list also catches a shortcut that fires twice.
        EXPECT_EQ(script.questions, std::vector<std::string>{c.question}) << c.question;
    }
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->GetDoc().GetReadmeName(), "changed");
    // The name was set behind the controls' back, so they are refreshed before Save is tried.
    window->Populate();
    QTest::keySequence(window.get(), QKeySequence::Save);
    EXPECT_EQ(saveMasks, std::vector<std::string>{"*.mcp"});

    auto* pages = Find<QTabWidget>(window.get(), "MainPageControl");
    QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(pages->currentIndex(), 1);
    QTest::keyClick(window.get(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(pages->currentIndex(), 2);

    window->resize(600, 440);
    // A resize cannot go below the window's minimum, so a layout that needs more room would leave
    // the height above 440.
    EXPECT_LE(window->height(), 440);
    EXPECT_LE(window->minimumSizeHint().height(), 440);
    EXPECT_LE(window->minimumSizeHint().width(), 600);
}

// Delete on a list presses its Delete button.
TEST(MainWindow, DeleteKeyOnTheLists) {
    CDialogScript script;
    testsupport::TempDir dir;
    auto window = MakeWindow((dir / "modcrate").string());
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    CMcDoc& doc = window->GetDoc();
    CMcFileType all;
    all.SetName("All");
    all.SetRules("Suffix .txt");
    all.SetSelect(true);
    doc.AddFileType(all);
    testsupport::WriteFile(dir / "a.txt", "x");
    doc.AddInput((dir / "a.txt").string());
    doc.AddPath(dir.Path().string());
    auto* pages = Find<QTabWidget>(window.get(), "MainPageControl");
    struct Case {
        int page;
        const char* list;
        std::size_t (*count)(const CMcDoc&);
    };
    const Case cases[] = {
        {1, "FilesCheckListBox", [](const CMcDoc& d) { return d.GetInputs().size(); }},
        {0, "ProjectPathsCheckListBox", [](const CMcDoc& d) { return d.GetPaths().size(); }},
    };
    for (const Case& c : cases) {
        pages->setCurrentIndex(c.page);
        window->Populate();
        auto* list = Find<QListWidget>(window.get(), c.list);
        // Proves that the entry was accepted, so that the zero after the key press means a
        // deletion.
        ASSERT_EQ(c.count(doc), 1u) << c.list;
        list->setCurrentRow(0);
        // The page is switched first because a list on a hidden page cannot take the focus.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
        EXPECT_EQ(c.count(doc), 0u) << c.list;
    }
}
