// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The Redirect page of the Archive tab: what its controls choose, the files
// it writes, its report, and its picture for the README.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTimer>

#include "GeneratedBytes.h"
#include "PackageBuilder.h"
#include "TestSupport.h"
#include "UiTestKit.h"
#include "archive/uz/UzFile.h"
#include "ui/ProgressDialogs.h"
#include "ui/RedirectPage.h"
#include "ui/UiControls.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

std::string Package(std::uint16_t version, const std::string& body) {
    std::string bytes = "\xC1\x83\x2A\x9E";
    bytes += static_cast<char>(version & 0xFF);
    bytes += static_cast<char>(version >> 8);
    return bytes + std::string(2, '\0') + body;
}

class RedirectPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = MakeWindow((dir / "bin" / "modcrate").string());
        for (const char* suffix : {".unr", ".ut2", ".utx", ".txt"}) {
            CMcFileType type;
            type.SetName(suffix + 1);
            type.SetRules(std::string("Suffix ") + suffix);
            type.SetTargetDir("Maps");
            type.SetSelect(true);
            Doc().AddFileType(type);
        }
        Find<QTabWidget>(window.get(), "MainPageControl")->setCurrentIndex(2);
        Find<QTabWidget>(window.get(), "ArchivePageControl")->setCurrentIndex(2);
        fs::create_directories(out);
    }
    CMcDoc& Doc() { return window->GetDoc(); }
    template <class T>
    T* Control(const char* name) {
        return Find<T>(window.get(), name);
    }
    void AddInput(const std::string& name, const std::string& bytes) {
        const fs::path path = dir / "project" / name;
        WriteFile(path, bytes);
        Doc().AddInput(path.string());
        window->Populate();
    }
    void Choose(const char* group, int item) {
        Control<TMcRadioGroup>(group)->Item(item)->click();
        window->Populate();
    }
    QString Report() { return Control<QPlainTextEdit>("ArchiveRedirectReportMemo")->toPlainText(); }

    testsupport::TempDir dir;
    fs::path out = dir / "redirect";
    CDialogScript script;
    std::unique_ptr<TMcDialog> window;
};

TEST_F(RedirectPageTest, WritesThePackagesAndReportsWhatItDid) {
    EXPECT_FALSE(Control<QPushButton>("ArchiveRedirectSaveButton")->isEnabled());
    AddInput("DM-Old.unr", Package(69, testsupport::TextBytes(30000, 1)));
    AddInput("DM-New.ut2", Package(128, testsupport::TextBytes(30000, 2)));
    AddInput("Noise.utx", Package(69, testsupport::NoiseBytes(3000, 3)));
    AddInput("Readme.txt", testsupport::TextBytes(3000, 4));
    ASSERT_TRUE(Control<QPushButton>("ArchiveRedirectSaveButton")->isEnabled());

    // Only .uz files carry a signature.
    Choose("ArchiveRedirectFormatRadioGroup", 2);
    EXPECT_FALSE(Control<TMcRadioGroup>("ArchiveRedirectSignatureRadioGroup")->isEnabled());
    Choose("ArchiveRedirectFormatRadioGroup", 0);
    EXPECT_TRUE(Control<TMcRadioGroup>("ArchiveRedirectSignatureRadioGroup")->isEnabled());
    Choose("ArchiveRedirectSignatureRadioGroup", 1);

    Control<QLineEdit>("ArchiveRedirectFolderEdit")->setText(PathToQ(out.string()));
    Control<QPushButton>("ArchiveRedirectSaveButton")->click();
    EXPECT_TRUE(script.errors.empty());
    EXPECT_TRUE(fs::exists(out / "DM-New.ut2.uz2"));
    EXPECT_FALSE(fs::exists(out / "Noise.utx.uz"));
    EXPECT_FALSE(fs::exists(out / "Readme.txt.uz"));
    EXPECT_EQ(UzLoadFile((out / "DM-Old.unr.uz").string()).signature, kUzSignatureMakers);
    EXPECT_TRUE(Report().contains("Noise.utx.uz: Not smaller than the package")) << Report().toStdString();
    EXPECT_TRUE(Report().contains("2 of 3 packages written")) << Report().toStdString();

    // Again: the files exist, and only the check box lets the page replace them.
    Control<QPushButton>("ArchiveRedirectSaveButton")->click();
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_TRUE(script.errors[0].contains("File exists")) << script.errors[0].toStdString();
    Control<QCheckBox>("ArchiveRedirectReplaceCheckBox")->setChecked(true);
    Control<QPushButton>("ArchiveRedirectSaveButton")->click();
    EXPECT_EQ(script.errors.size(), 1u);

    // The report belongs to the project it was written from: New clears it.
    ASSERT_FALSE(Report().isEmpty());
    Control<QToolButton>("ProjectNewBitBtn")->click();
    EXPECT_TRUE(Report().isEmpty()) << Report().toStdString();
}

// A small UT99 server: a map importing a texture package, a ServerPackages
// mod and a ServerPackages entry that does not exist.
fs::path Ut99Server(const fs::path& root) {
    const auto package = [](const std::vector<std::string>& imports, int seed) {
        testsupport::PackageBuilder b(69);
        b.Name("None");
        for (const std::string& name : imports) b.ImportPackage(name);
        return b.Build() + testsupport::TextBytes(20000, seed);
    };
    WriteFile(root / "System/UnrealTournament.ini",
              "[Engine.GameEngine]\nServerPackages=MyMod\nServerPackages=Ghost\n"
              "\n[Core.System]\nPaths=../System/*.u\nPaths=../Maps/*.unr\nPaths=../Textures/*.utx\n");
    WriteFile(root / "Maps/DM-Custom.unr", package({"MyTex"}, 1));
    WriteFile(root / "Textures/MyTex.utx", package({}, 2));
    WriteFile(root / "System/MyMod.u", package({}, 3));
    return root;
}

TEST_F(RedirectPageTest, KeepsAServersRedirectFolderInStep) {
    EXPECT_FALSE(Control<QPushButton>("ArchiveRedirectPlanButton")->isEnabled());
    // A server folder needs no inputs.
    Choose("ArchiveRedirectSourceRadioGroup", 1);
    ASSERT_TRUE(Control<QPushButton>("ArchiveRedirectSaveButton")->isEnabled());
    ASSERT_TRUE(Control<QPushButton>("ArchiveRedirectPlanButton")->isEnabled());
    EXPECT_EQ(Doc().GetRedirectSource(), 1);
    Control<QLineEdit>("ArchiveRedirectFolderEdit")->setText(PathToQ(out.string()));

    // A folder that is no server is named.
    fs::create_directories(dir / "notaserver");
    Control<QLineEdit>("ArchiveRedirectServerFolderEdit")->setText(PathToQ((dir / "notaserver").string()));
    Control<QPushButton>("ArchiveRedirectPlanButton")->click();
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_TRUE(script.errors[0].startsWith(PathToQ((dir / "notaserver").string())) &&
                script.errors[0].contains("No game or server folder"))
        << script.errors[0].toStdString();

    const fs::path root = Ut99Server(dir / "ut99");
    const std::string map = (root / "Maps/DM-Custom.unr").string();
    Control<QLineEdit>("ArchiveRedirectServerFolderEdit")->setText(PathToQ(root.string()));
    Control<QPushButton>("ArchiveRedirectPlanButton")->click();
    EXPECT_EQ(script.errors.size(), 1u);
    const QString plan = Report();
    for (const std::string& line :
         {std::string("Warning: Ghost: no package of that name in the server's paths (named by ServerPackages)"),
          "write " + (out / "DM-Custom.unr.uz").string() + ": package of " +
              std::to_string(fs::file_size(map)) + " bytes (" + map + ", new)",
          out.string() + ": 3 to write ("})
        EXPECT_TRUE(plan.contains(PathToQ(line))) << line << "\n" << plan.toStdString();
    EXPECT_TRUE(fs::is_empty(out));

    Control<QPushButton>("ArchiveRedirectSaveButton")->click();
    EXPECT_EQ(script.errors.size(), 1u);
    for (const char* name : {"DM-Custom.unr.uz", "MyTex.utx.uz", "MyMod.u.uz"}) EXPECT_TRUE(fs::exists(out / name));
    EXPECT_TRUE(Report().contains(PathToQ(out.string()) + ": 3 written, 0 kept, 0 removed"))
        << Report().toStdString();

    // The map leaves the server, and the texture only it imports: stale,
    // until the check box removes them.
    fs::remove(map);
    Control<QPushButton>("ArchiveRedirectPlanButton")->click();
    EXPECT_TRUE(Report().contains("stale " + PathToQ((out / "DM-Custom.unr.uz").string())))
        << Report().toStdString();
    Control<QCheckBox>("ArchiveRedirectPruneCheckBox")->setChecked(true);
    Control<QPushButton>("ArchiveRedirectPlanButton")->click();
    EXPECT_TRUE(Report().contains("remove " + PathToQ((out / "DM-Custom.unr.uz").string())))
        << Report().toStdString();
    EXPECT_TRUE(fs::exists(out / "DM-Custom.unr.uz"));
    Control<QPushButton>("ArchiveRedirectSaveButton")->click();
    EXPECT_FALSE(fs::exists(out / "DM-Custom.unr.uz"));
    EXPECT_TRUE(Report().contains(": 0 written, 1 kept, 2 removed")) << Report().toStdString();
    EXPECT_EQ(script.errors.size(), 1u);
}

// A file in the redirect folder that this program did not write is replaced
// only when the Replace box says so, as --force does on the command line.
TEST_F(RedirectPageTest, TheReplaceBoxDecidesAForeignFileOfAServersFolder) {
    Choose("ArchiveRedirectSourceRadioGroup", 1);
    Control<QLineEdit>("ArchiveRedirectFolderEdit")->setText(PathToQ(out.string()));
    Control<QLineEdit>("ArchiveRedirectServerFolderEdit")
        ->setText(PathToQ(Ut99Server(dir / "ut99").string()));
    WriteFile(out / "MyMod.u.uz", "someone else's");

    Control<QPushButton>("ArchiveRedirectSaveButton")->click();
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_EQ(script.errors[0].toStdString(),
              (out / "MyMod.u.uz").string() + ":\nFile exists, not written by this program");
    EXPECT_EQ(ReadFile(out / "MyMod.u.uz"), "someone else's");
    EXPECT_FALSE(fs::exists(out / "DM-Custom.unr.uz"));
    // The report says it as the box does, on one line.
    EXPECT_TRUE(Report().endsWith("Stopped: " + PathToQ((out / "MyMod.u.uz").string()) +
                                  ": File exists, not written by this program"))
        << Report().toStdString();

    Control<QCheckBox>("ArchiveRedirectReplaceCheckBox")->setChecked(true);
    Control<QPushButton>("ArchiveRedirectSaveButton")->click();
    EXPECT_EQ(script.errors.size(), 1u);
    EXPECT_NE(ReadFile(out / "MyMod.u.uz"), "someone else's");
    EXPECT_TRUE(Report().contains(PathToQ(out.string()) + ": 3 written, 0 kept, 0 removed"))
        << Report().toStdString();
}

TEST_F(RedirectPageTest, TheProjectKeepsThePagesChoices) {
    AddInput("DM-Old.unr", Package(69, testsupport::TextBytes(3000, 1)));
    Doc().SetModified(false);
    Choose("ArchiveRedirectSourceRadioGroup", 1);
    Choose("ArchiveRedirectSignatureRadioGroup", 1);
    Choose("ArchiveRedirectFormatRadioGroup", 1);
    Control<QLineEdit>("ArchiveRedirectFolderEdit")->setText("/srv/www/redirect");
    Control<QLineEdit>("ArchiveRedirectServerFolderEdit")->setText("/srv/ut");
    Control<QCheckBox>("ArchiveRedirectPruneCheckBox")->setChecked(true);
    EXPECT_TRUE(Doc().IsModified());
    const std::string project = (dir / "p.mcp").string();
    Doc().SaveProject(project);

    Control<QToolButton>("ProjectNewBitBtn")->click();
    EXPECT_EQ(Control<TMcRadioGroup>("ArchiveRedirectSourceRadioGroup")->ItemIndex(), 0);
    EXPECT_TRUE(Control<QLineEdit>("ArchiveRedirectFolderEdit")->text().isEmpty());
    EXPECT_FALSE(Control<QCheckBox>("ArchiveRedirectPruneCheckBox")->isChecked());

    ASSERT_TRUE(window->OpenProject(project));
    EXPECT_EQ(Control<TMcRadioGroup>("ArchiveRedirectSourceRadioGroup")->ItemIndex(), 1);
    EXPECT_EQ(Control<TMcRadioGroup>("ArchiveRedirectFormatRadioGroup")->ItemIndex(), 1);
    EXPECT_EQ(Control<TMcRadioGroup>("ArchiveRedirectSignatureRadioGroup")->ItemIndex(), 1);
    EXPECT_EQ(Control<QLineEdit>("ArchiveRedirectFolderEdit")->text(), "/srv/www/redirect");
    EXPECT_EQ(Control<QLineEdit>("ArchiveRedirectServerFolderEdit")->text(), "/srv/ut");
    EXPECT_TRUE(Control<QCheckBox>("ArchiveRedirectPruneCheckBox")->isChecked());
    // What the page writes with.
    const SMcServerOptions options = Control<TMcRedirectPage>("RedirectTabSheet")->ServerOptions(false);
    EXPECT_EQ(options.redirect.format, EUzFormat::Uz);
    EXPECT_EQ(options.redirect.signature, kUzSignatureMakers);
    EXPECT_EQ(options.redirect.folder, "/srv/www/redirect");
    EXPECT_TRUE(options.prune);
}

// ---- Screenshot (only with MODCRATE_SHOTS_DIR) ----

TEST_F(RedirectPageTest, Screenshot) {
    const char* shots = std::getenv("MODCRATE_SHOTS_DIR");
    if (!shots || !*shots) GTEST_SKIP() << "MODCRATE_SHOTS_DIR is not set";
    Doc().SetProjectFile((dir / "DM-Foo.mcp").string());
    AddInput("DM-Foo.unr", Package(69, testsupport::TextBytes(1400000, 1)));
    AddInput("FooTextures.utx", Package(69, testsupport::TextBytes(300000, 2)));
    AddInput("FooShot.utx", Package(69, testsupport::NoiseBytes(20000, 3)));
    Control<QLineEdit>("ArchiveRedirectFolderEdit")->setText(PathToQ(out.string()));
    Control<QPushButton>("ArchiveRedirectSaveButton")->click();
    Control<QLineEdit>("ArchiveRedirectFolderEdit")->setText("/srv/www/redirect/ut");
    window->show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const fs::path file = fs::path(shots) / "archive-redirect.png";
    EXPECT_TRUE(window->grab().save(QString::fromStdString(file.string())));
}

}  // namespace
