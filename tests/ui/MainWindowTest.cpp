// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include <QTabWidget>
#include <QToolButton>

#include "TestSupport.h"
#include "UiTestKit.h"

TEST(MainWindow, StartsWithCaptionPagesAndCleanDocument) {
    CDialogScript script;
    auto window = MakeWindow("/nonexistent/modcrate");
    EXPECT_EQ(window->windowTitle(), "Modcrate - V1.1");
    auto* pages = Find<QTabWidget>(window.get(), "MainPageControl");
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), "Project");
    EXPECT_EQ(pages->tabText(1), "Files");
    EXPECT_EQ(pages->tabText(2), "Archive");
    EXPECT_FALSE(window->GetDoc().IsModified());
    EXPECT_FALSE(Find<QToolButton>(window.get(), "ProjectSaveBitBtn")->isEnabled());
}
