// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The Files tab's Import archive button and the import of an archive named
// on the program's command line.
#include <gtest/gtest.h>

#include <QToolButton>
#include <filesystem>

#include "FilesTestKit.h"
#include "ProjectFixtures.h"
#include "archive/Zip.h"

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
    auto* button = files.Control<QToolButton>("FilesImportBitBtn");
    EXPECT_EQ(button->text(), "Import archive");
    ASSERT_TRUE(button->isEnabled());

    // Declined: nothing happens.
    files.script.disposalAnswer = false;
    button->click();
    const std::string dir = (files.dir / "rel").string();
    ASSERT_EQ(files.script.questions, std::vector<std::string>{"Unpack rel.zip into " + dir + " ?"});
    EXPECT_FALSE(std::filesystem::exists(dir));

    files.script.disposalAnswer = true;
    button->click();
    EXPECT_TRUE(files.script.errors.empty());
    EXPECT_EQ(InputPaths(files.Doc()), (std::vector<std::string>{dir + "/Maps/DM-A.unr", dir + "/Help/A.txt"}));
    EXPECT_EQ(files.inputs->count(), 2);
    EXPECT_EQ(ReadFile(files.dir / "rel" / "Help" / "A.txt"), "text");

    // Again: the files are there already; the failure is shown, nothing changes.
    button->click();
    ASSERT_EQ(files.script.errors.size(), 1u);
    EXPECT_EQ(files.script.errors[0].toStdString(), dir + "/Maps/DM-A.unr : File exists");
    EXPECT_EQ(files.Doc().GetInputs().size(), 2u);
}

TEST(FilesImport, ArchiveOnTheCommandLineMakesANewProject) {
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    const std::string zipPath = WriteRelease(files);
    ImportArchiveFile(*files.window, zipPath, true);
    EXPECT_EQ(files.Doc().GetProjectFile().GetPath(), (files.dir / "rel" / "rel.mcp").string());
    EXPECT_EQ(files.Doc().GetInputs().size(), 2u);
    EXPECT_TRUE(files.Doc().IsModified());
}
