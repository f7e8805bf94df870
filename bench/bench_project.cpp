// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Adding many files to a project: each AddInput first asks whether the
// project holds the path already, so the time per file must not grow with
// the number of inputs. The files are made once in a temporary folder.
//
// The package search of a map that imports many packages: each selected
// search path is listed once and every import looked up with each suffix of
// the map's type, in seven search paths as the game folders give them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "PackageBuilder.h"
#include "project/McDoc.h"

namespace {

namespace fs = std::filesystem;

// A folder of the benchmark, removed at the end.
struct SBenchDir {
    fs::path path = fs::temp_directory_path() / ("modcrate-bench-search-" + std::to_string(::getpid()));
    SBenchDir() { fs::create_directories(path); }
    ~SBenchDir() { fs::remove_all(path); }
};

void WritePackage(const fs::path& path, int imports, int found) {
    testsupport::PackageBuilder b(69);
    for (int i = 0; i < imports; ++i)
        b.ImportPackage((i < found ? "Found" : "Pkg") + std::to_string(i));
    fs::create_directories(path.parent_path());
    b.WriteTo(path);
}

// range(0) imports, one in a hundred of them found in the search paths.
void BM_SearchManyImports(benchmark::State& state) {
    const auto imports = static_cast<int>(state.range(0));
    const int found = imports / 100;
    SBenchDir dir;
    WritePackage(dir.path / "Maps" / "DM-Big.unr", imports, found);
    const char* folders[] = {"Textures", "System", "Maps", "Music", "Sounds", "StaticMeshes", "Animations"};
    // Each search path holds a few hundred other files, as a game's do.
    for (const char* folder : folders) {
        fs::create_directories(dir.path / folder);
        for (int i = 0; i < 300; ++i)
            if (std::FILE* f = std::fopen((dir.path / folder / ("Other" + std::to_string(i) + ".utx")).c_str(), "w"))
                std::fclose(f);
    }
    for (int i = 0; i < found; ++i) WritePackage(dir.path / "System" / ("Found" + std::to_string(i) + ".u"), 0, 0);

    CMcFileType maps;
    maps.SetName("Maps");
    maps.SetRules("IsUnreal & Suffix .unr");
    maps.SetAutoSearch(true);
    maps.SetSuffixes(".u.utx.usx.ukx.uax.umx");
    maps.SetSelect(true);
    CMcFileType code = maps;
    code.SetName("Code");
    code.SetRules("IsUnreal & Suffix .u");
    code.SetAutoSearch(false);
    for (auto _ : state) {
        CMcDoc doc;
        doc.AddFileType(maps);
        doc.AddFileType(code);
        for (const char* folder : folders) {
            doc.AddPath((dir.path / folder).string());
            doc.SetPathSelect((dir.path / folder).string(), true);
        }
        doc.AddInput((dir.path / "Maps" / "DM-Big.unr").string());
        doc.SearchPackages();
        if (doc.GetInputs().size() != static_cast<std::size_t>(found) + 1) state.SkipWithError("wrong result");
    }
    state.counters["imports"] = imports;
}

void BM_AddManyInputs(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    const fs::path dir = fs::temp_directory_path() / ("modcrate-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (int i = 0; i < count; ++i) {
        const fs::path file = dir / ("T" + std::to_string(i) + ".utx");
        if (std::FILE* f = std::fopen(file.c_str(), "w")) std::fclose(f);
    }
    CMcFileType type;
    type.SetName("Textures");
    type.SetRules("Suffix .utx");
    type.SetSelect(true);
    for (auto _ : state) {
        CMcDoc doc;
        doc.AddFileType(type);
        for (int i = 0; i < count; ++i) doc.AddInput((dir / ("T" + std::to_string(i) + ".utx")).string());
        benchmark::DoNotOptimize(doc.GetInputs().size());
    }
    fs::remove_all(dir);
    state.SetComplexityN(count);
}

}  // namespace

BENCHMARK(BM_SearchManyImports)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AddManyInputs)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_MAIN();
