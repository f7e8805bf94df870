// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The Files tab's Import archive button and the import of an archive named
// on the program's command line.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QToolButton>
#include <filesystem>

#include "FilesTestKit.h"
#include "ProjectFixtures.h"
#include "archive/write/Zip.h"
#include "ui/McImportDialog.h"
#include "ui/UiControls.h"

using namespace filestest;
using namespace testsupport;

namespace {

// rel.zip in the scratch folder: a map and a text.
std::string WriteRelease(FilesWindow& files) {
    const std::string zipPath = (files.dir / "rel.zip").string();
    CZip zip;
    zip.AddMemory(CZipFlags(6), "map", 3, "Maps/DM-A.unr");
    zip.AddMemory(CZipFlags(6), "text", 4, "Help/A.txt");
    zip.Save(zipPath, nullptr);
    return zipPath;
}

}  // namespace

TEST(FilesImport, ButtonUnpacksBesideTheArchiveAndAddsTheFiles) {
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    files.window->Populate();
    const std::string zipPath = WriteRelease(files);
    files.script.answers.askOpenFile = [&](const std::string& mask) {
        EXPECT_EQ(mask, kImportArchiveMask);
        return std::optional<std::string>(zipPath);
    };
    files.script.answers.askImportAddToOpen = [] { return true; };
    auto* button = files.Control<QToolButton>("FilesImportBitBtn");
    EXPECT_EQ(button->text(), "Import archive");
    ASSERT_TRUE(button->isEnabled());

    // The folder proposed beside the archive; cancelled, nothing happens.
    const std::string dir = (files.dir / "rel").string();
    std::vector<std::string> proposals;
    std::optional<std::string> answer;
    files.script.answers.askImportFolder = [&](const std::string& archive, const std::string& proposed) {
        EXPECT_EQ(archive, zipPath);
        proposals.push_back(proposed);
        return answer;
    };
    button->click();
    EXPECT_EQ(proposals, std::vector<std::string>{dir});
    EXPECT_FALSE(std::filesystem::exists(dir));

    answer = dir;
    button->click();
    EXPECT_TRUE(files.script.errors.empty());
    EXPECT_EQ(InputPaths(files.Doc()),
              (std::vector<std::string>{dir + "/Maps/DM-A.unr", dir + "/Help/A.txt"}));
    EXPECT_EQ(files.inputs->count(), 2);
    EXPECT_EQ(ReadFile(files.dir / "rel" / "Help" / "A.txt"), "text");

    // Again: the files are there already; the failure is shown, nothing changes.
    button->click();
    ASSERT_EQ(files.script.errors.size(), 1u);
    EXPECT_EQ(files.script.errors[0].toStdString(), dir + "/Maps/DM-A.unr : File exists");
    EXPECT_EQ(files.Doc().GetInputs().size(), 2u);
}

// Unless the user chooses to add the files to the open project, they make
// a new one, after the question whether to drop the open one's changes.
TEST(FilesImport, ButtonMakesANewProjectByDefault) {
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    WriteFile(files.dir / "mine.txt", "mine");
    files.Doc().AddInput((files.dir / "mine.txt").string());
    files.window->Populate();
    const std::string zipPath = WriteRelease(files);
    files.script.answers.askOpenFile = [&](const std::string&) {
        return std::optional<std::string>(zipPath);
    };
    files.script.answers.askImportFolder = [&](const std::string&, const std::string& proposed) {
        return std::optional<std::string>(proposed);
    };
    std::vector<std::string> questions;
    bool drop = false;
    files.script.answers.askDisposal = [&](const std::string& question) {
        questions.push_back(question);
        return drop;
    };
    auto* button = files.Control<QToolButton>("FilesImportBitBtn");
    files.Doc().SetModified(true);
    button->click();  // keeps the open project
    EXPECT_EQ(questions, std::vector<std::string>{"Erase document anyway ?"});
    EXPECT_EQ(InputPaths(files.Doc()), std::vector<std::string>{(files.dir / "mine.txt").string()});
    EXPECT_FALSE(std::filesystem::exists(files.dir / "rel"));
    drop = true;
    button->click();
    const std::string dir = (files.dir / "rel").string();
    EXPECT_EQ(InputPaths(files.Doc()),
              (std::vector<std::string>{dir + "/Maps/DM-A.unr", dir + "/Help/A.txt"}));
    EXPECT_EQ(files.Doc().GetProjectFile().GetPath(), dir + "/rel.mcp");
    EXPECT_TRUE(files.script.errors.empty());
}

// Shown for the README's pictures when MODCRATE_SHOTS_DIR names a folder.
TEST(FilesImport, FolderQueryShowsTheWholePath) {
    TestApp();
    const std::string folder = "/home/mapper/releases/downloaded/CTF-SomeVeryLongMapName-Final";
    TMcImportDialog dialog("CTF-SomeVeryLongMapName-Final.umod.zip", PathToQ(folder), true);
    dialog.show();
    TestApp().processEvents();
    auto* edit = Find<QLineEdit>(&dialog, "ImportFolderEdit");
    EXPECT_EQ(edit->text().toStdString(), folder);
    EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()));
    EXPECT_TRUE(dialog.NewProject());
    const QString out = qEnvironmentVariable("MODCRATE_SHOTS_DIR");
    if (!out.isEmpty()) dialog.grab().save(out + "/import-folder.png");
}

TEST(FilesImport, ArchiveOnTheCommandLineMakesANewProject) {
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    const std::string zipPath = WriteRelease(files);
    // The user names another folder than the one proposed.
    files.script.answers.askImportFolder = [&](const std::string&, const std::string&) {
        return std::optional<std::string>((files.dir / "Mine").string());
    };
    ImportArchiveFile(*files.window, zipPath, false);
    EXPECT_EQ(files.Doc().GetProjectFile().GetPath(), (files.dir / "Mine" / "Mine.mcp").string());
    EXPECT_EQ(files.Doc().GetInputs().size(), 2u);
    EXPECT_TRUE(files.Doc().IsModified());
}
