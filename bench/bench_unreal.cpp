// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Opening a large map and reading its three tables, beside reading the
// same file's bytes once (the floor). The map comes from the corpus of real
// game files (MODCRATE_CORPUS or ../shared/corpus beside the checkout);
// without it those benchmarks report an error and do nothing.
//
// BM_PackagesOfManyImports lists the dependencies of a synthetic package
// of N distinct package imports (up to 400,000; a hostile download may hold
// that many): opening it, reading its tables and GetPackages. Its time must
// grow in proportion to N.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PackageBuilder.h"
#include "unreal/UnUtils.h"

namespace {

std::filesystem::path MapPath() {
    const char* env = std::getenv("MODCRATE_CORPUS");
    std::filesystem::path corpus = env && *env ? std::filesystem::path(env)
                                               : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                                     "shared" / "corpus";
    return corpus / "ut2004" / "Maps" / "DM-2PP.ut2";
}

bool Present(benchmark::State& state, const std::filesystem::path& path) {
    if (std::filesystem::exists(path)) return true;
    state.SkipWithError(("missing " + path.string()).c_str());
    return false;
}

void BM_ReadFileBytes(benchmark::State& state) {
    const std::filesystem::path path = MapPath();
    if (!Present(state, path)) return;
    std::vector<char> buffer(std::filesystem::file_size(path));
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(got);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

void BM_OpenAndReadTables(benchmark::State& state) {
    const std::filesystem::path path = MapPath();
    if (!Present(state, path)) return;
    for (auto _ : state) {
        CUnUtils package(path.string());
        benchmark::DoNotOptimize(package.GetExportTable().GetCount());
    }
}

void BM_OpenAndReadTablesAndPackages(benchmark::State& state) {
    const std::filesystem::path path = MapPath();
    if (!Present(state, path)) return;
    for (auto _ : state) {
        CUnUtils package(path.string());
        benchmark::DoNotOptimize(package.GetPackages().size());
    }
}

void BM_PackagesOfManyImports(benchmark::State& state) {
    const auto count = static_cast<std::int32_t>(state.range(0));
    testsupport::PackageBuilder builder(128);
    builder.Name("None");
    for (std::int32_t i = 0; i < count; ++i) builder.ImportPackage("P" + std::to_string(i));
    const std::string bytes = builder.Build();
    const std::span<const byte_t> data(reinterpret_cast<const byte_t*>(bytes.data()), bytes.size());
    for (auto _ : state) {
        CUnUtils package("many.u", data);
        benchmark::DoNotOptimize(package.GetPackages().size());
    }
    state.SetComplexityN(count);
}

}  // namespace

BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAndReadTables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAndReadTablesAndPackages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackagesOfManyImports)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_MAIN();
