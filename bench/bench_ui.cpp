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
// file does. Without the corpus these benchmarks report an error.
//
// "Block/..." needs no corpus: on generated large inputs (a 1 GiB file, a
// 110 MB text, a package of 200,000 names) it chooses the file in a pane and
// then moves through it as a user does (arrow keys in a list, clicks that
// refresh the window), and reports the longest time the interface thread
// was held by one refresh ("longest_ms"), by the first one ("first_ms") and
// by the longest of the steps after it ("step_ms").
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <QSignalBlocker>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PackageBuilder.h"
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
    auto* list = pane->findChild<TMcTableList*>();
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

// ---- Longest block on large inputs ----

const fs::path& LargeDir() {
    static const fs::path dir = [] {
        fs::path made = fs::temp_directory_path() / "modcrate-bench-ui";
        fs::create_directories(made);
        return made;
    }();
    return dir;
}

// A file of 1 GiB (sparse where the file system allows: reading it still
// passes every byte through the checksums).
const fs::path& GiBFile() {
    static const fs::path path = [] {
        const fs::path made = LargeDir() / "large.bin";
        if (!fs::exists(made) || fs::file_size(made) != (std::uintmax_t{1} << 30)) {
            std::ofstream(made, std::ios::binary).put('M');
            fs::resize_file(made, std::uintmax_t{1} << 30);
        }
        return made;
    }();
    return path;
}

// A text of 110 MB in lines of 100 bytes.
const fs::path& TextFile() {
    static const fs::path path = [] {
        const fs::path made = LargeDir() / "large.txt";
        constexpr std::uintmax_t kSize = 110'000'000;
        if (!fs::exists(made) || fs::file_size(made) != kSize) {
            std::string line(99, 'x');
            line += '\n';
            std::ofstream out(made, std::ios::binary);
            for (std::uintmax_t done = 0; done < kSize; done += line.size()) out << line;
        }
        return made;
    }();
    return path;
}

// A package of 200,000 names: 199,000 imported packages and 1,000 exports.
const fs::path& ManyNamesPackage() {
    static const fs::path path = [] {
        const fs::path made = LargeDir() / "many-names.u";
        testsupport::PackageBuilder builder(128);
        builder.Name("None");
        std::int32_t last = 0;
        for (std::int32_t i = 0; i < 199'000; ++i) last = builder.ImportPackage("P" + std::to_string(i));
        for (std::int32_t i = 0; i < 1'000; ++i)
            builder.Export(testsupport::ExportSpec::Of(last, "E" + std::to_string(i)));
        builder.WriteTo(made);
        return made;
    }();
    return path;
}

double Milliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Choosing the file, then twenty steps through it: the next line of the
// pane's list (an arrow key), or another refresh (a click or a tick).
void Block(benchmark::State& state, const char* objectName, const fs::path& (*file)()) {
    const fs::path& path = file();
    auto* pane = Window().findChild<TMcFilesPane*>(objectName);
    if (!pane) return state.SkipWithError("no such pane");
    const CMcInput input = Input(path);
    const CMcInput other = Input(fs::path(__FILE__));
    auto* list = pane->findChild<TMcTableList*>();
    double first = 0;
    double longest = 0;
    double longestStep = 0;
    for (auto _ : state) {
        pane->Refresh(other);
        if (list) list->clear();
        first = Milliseconds([&] { pane->Refresh(input); });
        longest = first;
        // A large package is read in the background: the refreshes until its
        // lines are shown count as steps (the last one fills the list).
        for (int wait = 0; list && list->count() == 0 && wait < 3000; ++wait) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            longestStep = std::max(longestStep, Milliseconds([&] { pane->Refresh(input); }));
        }
        for (int step = 0; step < 20; ++step) {
            if (list && list->count() > 0) {
                const QSignalBlocker block(list);
                list->setCurrentRow((list->currentRow() + 1) % list->count());
            }
            longestStep = std::max(longestStep, Milliseconds([&] { pane->Refresh(input); }));
        }
        longest = std::max(longest, longestStep);
    }
    state.counters["first_ms"] = first;
    state.counters["step_ms"] = longestStep;
    state.counters["longest_ms"] = longest;
}

void RegisterBlocks() {
    struct Case {
        const char* label;
        const char* objectName;
        const fs::path& (*file)();
    };
    const Case cases[] = {
        {"File/1GiB", "FilesFileTabSheet", GiBFile},
        {"Hex/1GiB", "FilesHexTabSheet", GiBFile},
        {"Text/1GiB", "FilesTextTabSheet", GiBFile},
        {"Text/110MB", "FilesTextTabSheet", TextFile},
        {"File/110MB", "FilesFileTabSheet", TextFile},
        {"Names/200000", "UnrealNamesTabSheet", ManyNamesPackage},
        {"Exports/200000", "UnrealExportsTabSheet", ManyNamesPackage},
        {"Imports/200000", "UnrealImportsTabSheet", ManyNamesPackage},
        {"Package/200000", "UnrealPackageTabSheet", ManyNamesPackage},
    };
    for (const Case& c : cases)
        benchmark::RegisterBenchmark((std::string("Block/") + c.label).c_str(), Block, c.objectName, c.file)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    // The reading alone, beside the refreshes of the package panes.
    benchmark::RegisterBenchmark("Block/CoreTables/200000", [](benchmark::State& state) {
        CoreTables(state, &ManyNamesPackage());
    })->Unit(benchmark::kMillisecond);
}

void Register() {
    RegisterBlocks();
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
