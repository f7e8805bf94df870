// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The Files page under test: a window showing the Files tab over a scratch
// folder, file types that open chosen panes, and synthetic maps and texture
// packages.
#pragma once

#include <QListWidget>
#include <QTabWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../unreal/TexturePackage.h"
#include "TestSupport.h"
#include "UiTestKit.h"
#include "project/McFileType.h"
#include "ui/FilesPage.h"

namespace filestest {

// A selected type named name that takes every absolute path and opens the panes.
inline CMcFileType PaneType(const std::string& name, std::initializer_list<EMcPane> panes,
                            const std::string& targetDir = "Maps") {
    CMcFileType type;
    type.SetName(name);
    type.SetRules("Prefix /");
    type.SetTargetDir(targetDir);
    type.SetSelect(true);
    for (EMcPane pane : panes) type.SetPane(pane, true);
    return type;
}

inline CMcFileType AllPanesType(const std::string& name = "All") {
    return PaneType(name, {EMcPane::Unreal, EMcPane::Level, EMcPane::Hexdump, EMcPane::Screenshot,
                           EMcPane::Textures, EMcPane::Picture, EMcPane::Text, EMcPane::Html, EMcPane::File});
}

// A map whose LevelInfo names the screenshots: one solid-colour 2 by 2
// texture for each red value (a material sequence when there are several).
inline std::string MapWithShots(const std::vector<std::uint8_t>& reds, const std::string& author = "Ann") {
    using namespace testsupport;
    TexturePackage map(128);
    const std::int32_t levelInfo = map.b.ImportClass("LevelInfo", map.engine);
    const std::int32_t sequenceClass = map.b.ImportClass("MaterialSequence", map.engine);
    std::vector<std::int32_t> shots;
    for (std::uint8_t red : reds) {
        // 32-bit colour texels are stored blue, green, red, alpha.
        std::string texels;
        for (int i = 0; i < 4; ++i) texels += std::string{0, 0, static_cast<char>(red), 0};
        shots.push_back(map.Texture([](PropertyList& p) { p.Byte("Format", 5); }, Mipmap(128, texels, 2, 2),
                                    "Shot" + std::to_string(red)));
    }
    std::int32_t screenshot = shots.empty() ? 0 : shots[0];
    if (shots.size() > 1) {
        std::string items;
        for (std::int32_t shot : shots) items += PropertyList(map.b).Object("Material", shot).End();
        screenshot = map.Object(sequenceClass, "Shots",
                                PropertyList(map.b).Array("SequenceItems", int(shots.size()), items).End());
    }
    PropertyList props(map.b);
    props.Str("Author", author).Str("Title", "Hall").Str("LevelEnterText", "Welcome");
    if (screenshot != 0) props.Object("Screenshot", screenshot);
    props.Int("IdealPlayerCountMin", 2).Int("IdealPlayerCountMax", 4);
    const std::string frame = CompactIndex(0) + CompactIndex(0) + std::string(12, '\0');
    map.Object(levelInfo, "LevelInfo0", frame + props.End());
    return map.b.Build();
}

// A texture package with 32-bit colour textures of the given names (2 by 2).
inline std::string TexturesPackage(const std::vector<std::string>& names) {
    using namespace testsupport;
    TexturePackage package(128);
    for (const std::string& name : names)
        package.Texture([](PropertyList& p) { p.Byte("Format", 5); },
                        Mipmap(128, std::string(16, '\x40'), 2, 2), name);
    return package.b.Build();
}

class FilesWindow {
public:
    FilesWindow() : window(MakeWindow((dir / "modcrate").string())) {
        Find<QTabWidget>(window.get(), "MainPageControl")->setCurrentIndex(1);
        page = &window->GetFilesPage();
        inputs = Find<QListWidget>(window.get(), "FilesCheckListBox");
        panes = Find<QTabWidget>(window.get(), "FilesPageControl");
    }

    CMcDoc& Doc() { return window->GetDoc(); }
    // Writes bytes to a file of the scratch folder; returns its full path.
    std::string Write(const std::string& name, const std::string& bytes) {
        testsupport::WriteFile(dir / name, bytes);
        return (dir / name).string();
    }
    // Adds the files as inputs and refreshes.
    void Add(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) Doc().AddInput(path);
        window->Populate();
    }
    // Chooses a line of the input list as a click does (-1: none).
    void Choose(int row) {
        inputs->setCurrentRow(row);
        window->Populate();
    }
    // Shows a pane by its tab caption (an "Unreal" sub-tab by its caption too).
    void Show(const QString& caption) {
        QTabWidget* unreal = Find<QTabWidget>(window.get(), "UnrealPageControl");
        for (QTabWidget* tabs : {panes, unreal})
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == caption) {
                    if (tabs == unreal) panes->setCurrentIndex(0);
                    tabs->setCurrentIndex(i);
                }
        window->Populate();
    }
    template <class T>
    T* Control(const QString& name) {
        return Find<T>(window.get(), name);
    }

    CDialogScript script;
    testsupport::TempDir dir;
    std::unique_ptr<TMcDialog> window;
    TMcFilesPage* page = nullptr;
    QListWidget* inputs = nullptr;
    QTabWidget* panes = nullptr;
};

}  // namespace filestest
