// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Pictures of the Project tab for the documentation, written only when
// MODCRATE_SHOTS_DIR names a folder (tools/screenshots.sh sets it).
#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTest>
#include <filesystem>

#include "ProjectFixtures.h"
#include "TestSupport.h"
#include "UiTestKit.h"
#include "ui/FileBrowser.h"

namespace fs = std::filesystem;
using namespace testsupport;

TEST(ScreenshotProject, Pages) {
    const QByteArray out = qgetenv("MODCRATE_SHOTS_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "MODCRATE_SHOTS_DIR not set";
    TempDir dir;
    // The real default project beside a scratch executable path.
    fs::copy_file(BinaryDir() / "bin" / "modcrate.mcp", dir / "modcrate.mcp");
    const fs::path game = dir / "UnrealTournament";
    for (const char* sub : {"System", "Textures", "Maps", "Music", "Sounds"})
        fs::create_directories(game / sub);
    CDialogScript script;
    auto window = MakeWindow((dir / "modcrate").string());
    CMcDoc& doc = window->GetDoc();
    doc.AddPath(game.string());
    doc.SetPathSelect(game.string(), true);
    doc.AddGameFolder(game.string());
    doc.SetReadmeName("Jane Mapper");
    doc.SetReadmeEmail("jane@example.org");
    doc.SetReadmeWebsite("https://example.org/maps");
    doc.SetProjectFile((dir / "DM-Example.mcp").string());
    window->show();
    Find<TMcDirectoryListBox>(window.get(), "ProjectPathsDirectoryListBox")
        ->SetDirectory(QString::fromStdString(game.string()));
    auto* pages = Find<QTabWidget>(window.get(), "ProjectPageControl");
    const char* names[] = {"project-paths.png", "project-deny.png", "project-filetypes.png",
                           "project-readme.png"};
    for (int i = 0; i < 4; ++i) {
        pages->setCurrentIndex(i);
        if (i == 2) Find<QListWidget>(window.get(), "ProjectFileTypeCheckListBox")->setCurrentRow(0);
        if (i == 1) Find<QListWidget>(window.get(), "ProjectDenyCheckListBox")->setCurrentRow(3);
        QTest::qWait(50);
        ASSERT_TRUE(window->grab().save(QString::fromUtf8(out) + "/" + names[i]));
    }
}
