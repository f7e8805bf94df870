// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Peak memory of modcrate-cli's commands on crafted packages, beside the
// goal of at most ten times the package's size plus 64 MB:
//
//   names      a package of N one-letter names (6 bytes each in the file)
//   imports    a package of N imports of one package (7 bytes each)
//   textures   a package of N texture exports without data, each of its own
//              name (about 20 bytes each)
//   shots      a map whose screenshot sequence names N large DXT1 textures
//              that share one stretch of data (each header stands inside
//              the texels of the one before)
//
// Each benchmark runs one command as a child process and reports its peak
// resident memory (peak_MB), the goal (goal_MB) and their ratio (of_goal,
// at most 1 when the goal holds). Run by hand:
//   build/bench/bench_memory [--benchmark_filter=names]
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "PackageBuilder.h"

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

fs::path WorkDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("modcrate-bench-memory-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Peak resident memory in bytes of the command run with its output thrown
// away; -1 when it could not run.
long long PeakOf(const std::vector<std::string>& args) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) _exit(127);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) return -1;
    return static_cast<long long>(usage.ru_maxrss) * 1024;
}

// The package of that name in the work folder, built once.
fs::path CachedPackage(const std::string& name, const std::function<void(PackageBuilder&)>& build) {
    const fs::path path = WorkDir() / name;
    if (!fs::exists(path)) {
        PackageBuilder b(128);
        build(b);
        b.WriteTo(path);
    }
    return path;
}

fs::path NamesPackage(int count) {
    return CachedPackage("names-" + std::to_string(count) + ".u", [count](PackageBuilder& b) {
        b.Name("None");
        for (int i = 0; i < count; ++i) b.AddName("a");
    });
}

fs::path ImportsPackage(int count) {
    return CachedPackage("imports-" + std::to_string(count) + ".u", [count](PackageBuilder& b) {
        b.Name("None");
        for (int i = 0; i < count; ++i) b.ImportPackage("P");
    });
}

fs::path TexturesPackage(int count) {
    return CachedPackage("textures-" + std::to_string(count) + ".utx", [count](PackageBuilder& b) {
        const std::int32_t texture = b.ImportClass("Texture", b.ImportPackage("Engine"));
        for (int i = 0; i < count; ++i) b.Export(ExportSpec::Of(texture, "T" + std::to_string(i)).SerialSize(0));
    });
}

fs::path SharedShotsMap(int count) {
    const fs::path path = WorkDir() / ("shots-" + std::to_string(count) + ".ut2");
    if (fs::exists(path)) return path;
    PackageBuilder b(128);
    const std::int32_t engine = b.ImportPackage("Engine");
    const std::int32_t texture = b.ImportClass("Texture", engine);
    const std::int32_t levelInfo = b.ImportClass("LevelInfo", engine);
    const std::int32_t sequenceClass = b.ImportClass("MaterialSequence", engine);
    constexpr std::uint32_t kSide = 2048, kSpacing = 64, kData = kSide * kSide / 2;
    const std::string header = PropertyList(b).Byte("Format", 3).Int("USize", kSide).Int("VSize", kSide).End() +
                               std::string(1, '\x01') + Le32(0) + CompactIndex(kData);
    std::string blob(count * kSpacing + header.size() + kData + 16, '\0');
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(count); ++i) {
        blob.replace(i * kSpacing, header.size(), header);
        blob.replace(i * kSpacing + header.size() + kData, 10, Le32(kSide) + Le32(kSide) + "\x05\x05");
    }
    auto blobAt = std::make_shared<std::int32_t>(0);
    ExportSpec data = ExportSpec::Of(engine, "Blob");
    data.dataAt = [blob, blobAt](std::uint32_t offset) {
        *blobAt = static_cast<std::int32_t>(offset);
        return blob;
    };
    b.Export(data);
    std::string items;
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(count); ++i) {
        ExportSpec shot = ExportSpec::Of(texture, "Shot" + std::to_string(i));
        shot.serialSize = static_cast<std::int32_t>(kData);
        shot.serialOffsetAt = [blobAt, i] { return *blobAt + static_cast<std::int32_t>(i * kSpacing); };
        items += PropertyList(b).Object("Material", b.Export(shot)).End();
    }
    const std::int32_t sequence =
        b.Export(ExportSpec::Of(sequenceClass, "Shots", PropertyList(b).Array("SequenceItems", count, items).End()));
    b.Export(ExportSpec::Of(levelInfo, "LevelInfo0",
                            CompactIndex(0) + CompactIndex(0) + std::string(12, '\0') +
                                PropertyList(b).Str("Title", "Shared").Object("Screenshot", sequence).End()));
    b.WriteTo(path);
    return path;
}

// A project whose one input is the package, with a readme of map values.
fs::path ProjectOf(const fs::path& package) {
    const fs::path project = WorkDir() / (package.stem().string() + ".mcp");
    std::ofstream(project) << "[FileTypeList]\nCount=1\n[FileType_1]\nName=Maps\nRules=-Suffix "
                           << package.extension().string()
                           << "\nTargetDir=Maps\nPaneLevel=true\nSelect=true\n"
                              "[ReadmeTemplate]\nNaming=2\nFileName=readme\n"
                              "Text=-<!--?GameTitle--> <!--?EnterText--> <!--?GameTitle-->\n"
                              "[InputList]\nCount=1\n[Input_1]\nFileType=Maps\nFile="
                           << package.string() << "\nSelect=true\n";
    return project;
}

const std::string kCli = MODCRATE_CLI_PATH;

// The command line of a command on a package (and its project).
std::vector<std::string> CommandLine(const std::string& command, const fs::path& package) {
    const std::string out = (WorkDir() / "out").string();
    if (command == "info") return {kCli, "info", package.string()};
    if (command == "info-json") return {kCli, "info", "--json", package.string()};
    if (command == "textures") return {kCli, "textures", package.string(), "--out", out, "--force"};
    if (command == "screenshots") return {kCli, "screenshots", package.string(), "--out", out, "--force"};
    if (command == "zip") return {kCli, "zip", ProjectOf(package).string(), out + ".zip", "--force"};
    return {kCli, "add", ProjectOf(package).string(), package.string()};
}

void Measure(benchmark::State& state, const fs::path& package, const std::string& command) {
    const double size = static_cast<double>(fs::file_size(package));
    const std::vector<std::string> line = CommandLine(command, package);
    long long peak = 0;
    for (auto _ : state) peak = std::max(peak, PeakOf(line));
    const double goal = 10 * size + 64.0 * (1 << 20);
    state.counters["size_MB"] = size / (1 << 20);
    state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["goal_MB"] = goal / (1 << 20);
    state.counters["of_goal"] = static_cast<double>(peak) / goal;
}

const char* const kCommands[] = {"info", "info-json", "textures", "screenshots", "zip", "add"};

void BM_Names(benchmark::State& state) {
    Measure(state, NamesPackage(static_cast<int>(state.range(0))), kCommands[state.range(1)]);
}
void BM_Imports(benchmark::State& state) {
    Measure(state, ImportsPackage(static_cast<int>(state.range(0))), kCommands[state.range(1)]);
}
void BM_Textures(benchmark::State& state) {
    Measure(state, TexturesPackage(static_cast<int>(state.range(0))), kCommands[state.range(1)]);
}
void BM_SharedShots(benchmark::State& state) {
    Measure(state, SharedShotsMap(static_cast<int>(state.range(0))), kCommands[state.range(1)]);
}

void AllCommands(benchmark::internal::Benchmark* b, std::int64_t count) {
    for (std::int64_t c = 0; c < 6; ++c) b->Args({count, c});
    b->ArgNames({"n", "command"})->Iterations(1)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Names)->Apply([](auto* b) { AllCommands(b, 4'000'000); });
BENCHMARK(BM_Imports)->Apply([](auto* b) { AllCommands(b, 1'600'000); });
BENCHMARK(BM_Textures)->Apply([](auto* b) { AllCommands(b, 1'000'000); });
BENCHMARK(BM_SharedShots)->Apply([](auto* b) { AllCommands(b, 100); });

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(WorkDir(), ec);
    return 0;
}
