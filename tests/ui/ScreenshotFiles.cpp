// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Pictures of the Files tab for the documentation: every pane on a real map
// and the textures of a real texture package. Runs only when
// MODCRATE_SHOTS_DIR names the folder for the pictures.
#include <gtest/gtest.h>

#include <QDir>
#include <QTabWidget>

#include "FilesTestKit.h"

using namespace filestest;

TEST(ScreenshotFiles, Panes) {
    const QString out = qEnvironmentVariable("MODCRATE_SHOTS_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "MODCRATE_SHOTS_DIR is not set";
    MODCRATE_REQUIRE_CORPUS(corpus);
    std::filesystem::path map = corpus / "ut99" / "Maps" / "CTF-Face.unr";
    if (!std::filesystem::exists(map)) map = corpus / "ut2004" / "Maps" / "DM-2PP.ut2";
    const std::filesystem::path textures = corpus / "ut2004" / "Textures" / "2PP.utx";
    if (!std::filesystem::exists(map) || !std::filesystem::exists(textures)) GTEST_SKIP() << "no map";
    QDir().mkpath(out);

    FilesWindow files;
    files.Doc().SetProjectFile("/home/mapper/CTF-Face.mcp");
    files.Doc().AddFileType(AllPanesType("Map"));
    files.Add({map.string(), textures.string()});
    files.window->show();
    const auto shoot = [&](const QString& name) {
        TestApp().processEvents();
        files.window->Populate();
        TestApp().processEvents();
        files.window->grab().save(out + "/" + name);
    };
    files.Choose(0);
    for (const char* sub : {"Package", "Names", "Exports", "Imports"}) {
        files.Show(sub);
        shoot(QString("files-unreal-%1.png").arg(QString(sub).toLower()));
    }
    for (const char* pane : {"Level", "Hex", "Shot", "Textures", "HTML", "File"}) {
        files.Show(pane);
        shoot(QString("files-%1.png").arg(QString(pane).toLower()));
    }
    files.Choose(1);
    files.Show("Textures");
    shoot("files-textures-package.png");
    files.Show("Exports");
    shoot("files-unreal-exports-package.png");
}

// The Dependencies pane on a real map with the default project's file types
// and deny list: the map's imports from the game (the game's own) and from
// nowhere (missing), and the errors they make.
TEST(ScreenshotFiles, Dependencies) {
    const QString out = qEnvironmentVariable("MODCRATE_SHOTS_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "MODCRATE_SHOTS_DIR is not set";
    MODCRATE_REQUIRE_CORPUS(corpus);
    const std::filesystem::path game = corpus / "ut99";
    const std::filesystem::path map = game / "Maps" / "SCR-CityStreet.unr";
    if (!std::filesystem::exists(map)) GTEST_SKIP() << "no map";
    QDir().mkpath(out);

    FilesWindow files;
    files.Doc().LoadProject((testsupport::SourceDir() / "data" / "modcrate.mcp").string());
    files.Doc().SetProjectFile("/home/mapper/SCR-CityStreet.mcp");
    for (const char* folder : {"Textures", "System", "Music", "Sounds"}) {
        files.Doc().AddPath((game / folder).string());
        files.Doc().SetPathSelect((game / folder).string(), true);
    }
    files.Add({map.string(), (game / "Maps" / "CTF-Face.unr").string()});
    files.window->resize(760, 600);
    files.window->show();
    files.Choose(0);
    files.Show("Dependencies");
    TestApp().processEvents();
    files.window->Populate();
    TestApp().processEvents();
    files.window->grab().save(out + "/files-dependencies.png");
}
