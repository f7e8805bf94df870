// Opening a large map and reading its three tables, beside reading the
// same file's bytes once (the floor). The map comes from the corpus of real
// game files (MODCRATE_CORPUS or ../shared/corpus beside the checkout);
// without it the benchmarks report an error and do nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace

BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAndReadTables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAndReadTablesAndPackages)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
