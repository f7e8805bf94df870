// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// One refresh of each preview pane of the Files page, offscreen, on the
// largest map and the largest texture package of the corpus of real game
// files (MODCRATE_CORPUS or ../shared/corpus beside the checkout), beside
// the core work each refresh must do: opening the package and reading its
// tables, the level information with its decoded screenshots, the texture
// shown, one hex page and the two checksums. The widget work of a refresh
// is its time minus that of its core work.
//
// "Pane/..." refreshes the same file again, as every event of the window
// does; "PaneFirst/..." empties the pane's list first, as choosing another
// file does. Without the corpus every benchmark reports an error.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "project/McInput.h"
#include "ui/FilesFormat.h"
#include "ui/FilesPane.h"
#include "ui/McDialog.h"
#include "unreal/UnLevelInfo.h"
#include "unreal/UnTexture.h"
#include "unreal/UnUtils.h"

namespace {

namespace fs = std::filesystem;

fs::path Corpus() {
    const char* env = std::getenv("MODCRATE_CORPUS");
    return env && *env ? fs::path(env)
                       : fs::path(__FILE__).parent_path().parent_path().parent_path() / "shared" / "corpus";
}

const fs::path& MapPath() {
    static const fs::path path = Corpus() / "ut2004" / "Maps" / "DM-2PP.ut2";
    return path;
}

const fs::path& TexturesPath() {
    static const fs::path path = Corpus() / "ut2004" / "Textures" / "2PP.utx";
    return path;
}

bool Present(benchmark::State& state, const fs::path& path) {
    if (fs::exists(path)) return true;
    state.SkipWithError(("missing " + path.string()).c_str());
    return false;
}

CMcInput Input(const fs::path& path) {
    CMcFileType type;
    type.SetName("All");
    for (int pane = 0; pane < kMcPaneCount; ++pane) type.SetPane(static_cast<EMcPane>(pane), true);
    return CMcInput(path.string(), type);
}

TMcDialog& Window() {
    static std::unique_ptr<TMcDialog> window = [] {
        // No default project and no game folders of a Wine prefix.
        setenv("WINEPREFIX", "/nonexistent/modcrate-bench", 1);
        auto made = std::make_unique<TMcDialog>("/nonexistent/modcrate-bench/modcrate");
        made->resize(571, 578);
        return made;
    }();
    return *window;
}

// ---- Panes ----

void Pane(benchmark::State& state, const char* objectName, const fs::path* path, bool first) {
    if (!Present(state, *path)) return;
    auto* pane = Window().findChild<TMcFilesPane*>(objectName);
    if (!pane) return state.SkipWithError("no such pane");
    const CMcInput input = Input(*path);
    auto* list = pane->findChild<QListWidget*>();
    pane->Refresh(input);
    for (auto _ : state) {
        if (first && list) {
            state.PauseTiming();
            list->clear();
            state.ResumeTiming();
        }
        pane->Refresh(input);
    }
}

// ---- Core work ----

void CoreHeader(benchmark::State& state, const fs::path* path) {
    if (!Present(state, *path)) return;
    for (auto _ : state) {
        const CUnFile file(path->string());
        benchmark::DoNotOptimize(file.GetNameCount());
    }
}

void CoreNames(benchmark::State& state, const fs::path* path) {
    if (!Present(state, *path)) return;
    for (auto _ : state) {
        CUnFile file(path->string());
        const CUnNameTable names(file);
        benchmark::DoNotOptimize(names.GetCount());
    }
}

void CoreTables(benchmark::State& state, const fs::path* path) {
    if (!Present(state, *path)) return;
    for (auto _ : state) {
        const CUnUtils package(path->string());
        benchmark::DoNotOptimize(package.GetExportTable().GetCount());
    }
}

void CoreLevel(benchmark::State& state, const fs::path* path) {
    if (!Present(state, *path)) return;
    for (auto _ : state) {
        CUnUtils package(path->string());
        const CUnLevelInfo level(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                                 package.GetImportTable());
        benchmark::DoNotOptimize(level.GetScreenshotCount());
    }
}

void CoreTexture(benchmark::State& state, const fs::path* path) {
    if (!Present(state, *path)) return;
    for (auto _ : state) {
        CUnUtils package(path->string());
        const unr_actor_tl textures = package.GetActors("Texture");
        if (textures.empty()) return state.SkipWithError("no texture");
        package.Seek(textures.front().name);
        const CUnTexture texture(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                                 package.GetImportTable());
        benchmark::DoNotOptimize(texture.GetPixmap().GetWidth());
    }
}

void CoreHexPage(benchmark::State& state, const fs::path* path) {
    if (!Present(state, *path)) return;
    std::vector<unsigned char> page(kHexPageSize);
    for (auto _ : state) {
        std::FILE* file = std::fopen(path->c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(page.data(), 1, page.size(), file));
        std::fclose(file);
    }
}

void CoreChecksums(benchmark::State& state, const fs::path* path) {
    if (!Present(state, *path)) return;
    for (auto _ : state) benchmark::DoNotOptimize(FileChecksums(path->string()));
}

void Register() {
    struct File {
        const char* label;
        const fs::path* path;
    };
    const File files[] = {{"map", &MapPath()}, {"textures", &TexturesPath()}};
    struct PaneName {
        const char* label;
        const char* objectName;
        bool hasList;
    };
    const PaneName panes[] = {
        {"Package", "UnrealPackageTabSheet", false}, {"Names", "UnrealNamesTabSheet", true},
        {"Exports", "UnrealExportsTabSheet", true},  {"Imports", "UnrealImportsTabSheet", true},
        {"Level", "FilesLevelTabSheet", false},      {"Hex", "FilesHexTabSheet", false},
        {"Shot", "FilesShotTabSheet", false},        {"Textures", "FilesTexturesTabSheet", false},
        {"File", "FilesFileTabSheet", false},
    };
    for (const File& file : files) {
        for (const PaneName& pane : panes) {
            const std::string name = std::string(pane.label) + "/" + file.label;
            benchmark::RegisterBenchmark(("Pane/" + name).c_str(), Pane, pane.objectName, file.path, false)
                ->Unit(benchmark::kMillisecond);
            if (pane.hasList)
                benchmark::RegisterBenchmark(("PaneFirst/" + name).c_str(), Pane, pane.objectName, file.path,
                                             true)
                    ->Unit(benchmark::kMillisecond);
        }
        const std::pair<const char*, void (*)(benchmark::State&, const fs::path*)> cores[] = {
            {"Header", CoreHeader},       {"Names", CoreNames},     {"Tables", CoreTables},
            {"Level", CoreLevel},         {"Texture", CoreTexture}, {"HexPage", CoreHexPage},
            {"Checksums", CoreChecksums},
        };
        for (const auto& [label, run] : cores)
            benchmark::RegisterBenchmark((std::string("Core/") + label + "/" + file.label).c_str(),
                                         [run](benchmark::State& state, const fs::path* path) {
                                             // A texture package has no level information: reported, not
                                             // thrown.
                                             try {
                                                 run(state, path);
                                             } catch (const CError& e) {
                                                 state.SkipWithError(e.GetMessage());
                                             }
                                         },
                                         file.path)
                ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
