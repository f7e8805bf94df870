// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// One text encoding: what is typed in the window reaches the project file,
// the command line and the window again unchanged, beyond Latin-1 too; the
// names of files and packages show right.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "TestSupport.h"
#include "UiTestKit.h"
#include "ui/UiControls.h"

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

const char* const kTyped = "Dvo\xC5\x99\xC3\xA1k \xE2\x82\xAC";  // Dvořák €
const char* const kSetByCli = "Zo\xC3\xAB \xCE\xA9mega";         // Zoë Ωmega

CommandResult Cli(const TempDir& dir, const std::string& args) {
    return RunCommand("WINEPREFIX=" + ShellQuote((dir / "prefix").string()) + " " +
                      ShellQuote(CliPath().string()) + " " + args);
}

}  // namespace

TEST(Encoding, WindowCommandLineAndFileAgree) {
    CDialogScript script;
    TempDir dir;
    const std::string project = (dir / "Projekt \xCE\xA9mega.mcp").string();  // a name beyond Latin-1
    script.answers.askSaveFile = [&](const std::string&, const std::string&) {
        return std::optional<std::string>(project);
    };
    auto window = MakeWindow((dir / "modcrate").string());
    window->show();
    Find<QTabWidget>(window.get(), "ProjectPageControl")->setCurrentIndex(3);
    window->Populate();
    auto* name = Find<QLineEdit>(window.get(), "ProjectReadmeNameEdit");
    TypeText(name, QString::fromUtf8(kTyped));
    TypeText(Find<QPlainTextEdit>(window.get(), "ProjectReadmeMemo"), QString::fromUtf8(kTyped));
    Find<QToolButton>(window.get(), "ProjectSaveBitBtn")->click();
    ASSERT_TRUE(script.errors.empty()) << script.errors.front().toStdString();

    // The file holds UTF-8, which the command line reads and writes.
    EXPECT_NE(ReadFile(project).find(std::string("Name=") + kTyped + "\r\n"), std::string::npos);
    CommandResult r = Cli(dir, "get " + ShellQuote(project) + " ReadmeTemplate.Name");
    EXPECT_EQ(r.out, std::string(kTyped) + "\n") << r.err;
    r = Cli(dir, "set " + ShellQuote(project) + " " +
                     ShellQuote(std::string("ReadmeTemplate.Website=") + kSetByCli));
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // The window shows what the command line stored.
    ASSERT_TRUE(window->OpenProject(project));
    EXPECT_EQ(Find<QLineEdit>(window.get(), "ProjectReadmeWebsiteEdit")->text(),
              QString::fromUtf8(kSetByCli));
    EXPECT_EQ(name->text(), QString::fromUtf8(kTyped));
    // (A multi-line text reads back with a line end after each line.)
    EXPECT_EQ(Find<QPlainTextEdit>(window.get(), "ProjectReadmeMemo")->toPlainText(),
              QString::fromUtf8(kTyped) + "\n");
}

// Deny entries come from file names, which are UTF-8.
TEST(Encoding, DenyListShowsNamesOfUtf8Files) {
    CDialogScript script;
    TempDir dir;
    auto window = MakeWindow((dir / "modcrate").string());
    const std::string name = "kart\xC3\xA9";  // karté
    window->GetDoc().AddDeny(name);
    window->GetDoc().SetDenySelect(name, true);
    Find<QTabWidget>(window.get(), "ProjectPageControl")->setCurrentIndex(1);
    window->Populate();
    auto* list = Find<QListWidget>(window.get(), "ProjectDenyCheckListBox");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QString::fromUtf8(name.c_str()));
    list->setCurrentRow(0);
    Find<QToolButton>(window.get(), "ProjectDenyDeleteBitBtn")->click();
    EXPECT_FALSE(window->GetDoc().IsDenied((dir / "kart\xC3\xA9.u").string()));
}

// Texts read from packages are Windows-1252.
TEST(Encoding, PackageTextsShowAsWindows1252) {
    EXPECT_EQ(PackageToQ("Zo\xEB \x80"), QString::fromUtf8("Zo\xC3\xAB \xE2\x82\xAC"));
    EXPECT_EQ(PackageFromQ(QString::fromUtf8("Zo\xC3\xAB \xE2\x82\xAC")), "Zo\xEB \x80");
}
