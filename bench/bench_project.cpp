// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Adding many files to a project: each AddInput first asks whether the
// project holds the path already, so the time per file must not grow with
// the number of inputs. The files are made once in a temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "project/McDoc.h"

namespace {

void BM_AddManyInputs(benchmark::State& state) {
    namespace fs = std::filesystem;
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

BENCHMARK(BM_AddManyInputs)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_MAIN();
