// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The redirect job on a tree of real packages (the corpus's maps, code,
// textures, sounds and music, copied a few times under other names) as .uz
// and as .uz2, with one thread and with all cores, against bzip2 -9 (the
// same family of stages as .uz) and gzip -6 (the deflate of .uz2) run file
// by file on the same tree. Each contender runs in a process of its own, so
// that its peak memory is its own. Prints medians of wall time, sizes, peak
// memory and the ratios the goals are set on.
//
// Run by hand: bench/bench_packaging [--copies=N] [--runs=N]. Needs the
// corpus (MODCRATE_CORPUS or ../shared/corpus beside the source). Not run
// in CI.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "packaging/RedirectRelease.h"
#include "project/McDoc.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPackageExtensions[] = {".unr", ".ut2", ".u", ".utx", ".usx", ".ukx", ".uax", ".umx"};

bool IsPackage(const fs::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char head[6] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return RedirectPackageVersion(head, got).has_value();
}

// The corpus's packages, copies times each under other names.
std::vector<fs::path> MakeTree(const fs::path& corpus, const fs::path& root, int copies) {
    std::vector<fs::path> files;
    std::vector<fs::path> sources;
    for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (std::find(std::begin(kPackageExtensions), std::end(kPackageExtensions), ext) ==
            std::end(kPackageExtensions))
            continue;
        if (IsPackage(entry.path())) sources.push_back(entry.path());
    }
    std::sort(sources.begin(), sources.end());
    fs::create_directories(root);
    for (int copy = 0; copy < copies; ++copy) {
        for (const fs::path& source : sources) {
            const fs::path target =
                root / (source.stem().string() + "-" + std::to_string(copy) + source.extension().string());
            if (!fs::exists(target)) fs::copy_file(source, target);
            files.push_back(target);
        }
    }
    return files;
}

struct SRun {
    double seconds = 0;
    double cpuSeconds = 0;  // of every thread: steadier than the wall on a shared machine
    long peakKb = 0;
};

// Runs body in a child process; its wall time and peak memory.
SRun InChild(const std::function<int()>& body) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "a contender failed (%d)\n", status);
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return {seconds, cpu, usage.ru_maxrss};
}

std::uint64_t FolderBytes(const fs::path& folder) {
    std::uint64_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(folder)) bytes += entry.file_size();
    return bytes;
}

struct SContender {
    SContender(std::string l, std::function<int(const fs::path& out)> r)
        : label(std::move(l)), run(std::move(r)) {}
    std::string label;
    std::function<int(const fs::path& out)> run;
    std::vector<double> seconds;
    std::vector<double> cpuSeconds;
    long peakKb = 0;
    std::uint64_t bytes = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    int copies = 3;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--copies=", 9) == 0) copies = std::max(1, std::atoi(argv[i] + 9));
        if (std::strncmp(argv[i], "--runs=", 7) == 0) runs = std::max(1, std::atoi(argv[i] + 7));
    }
    const char* env = std::getenv("MODCRATE_CORPUS");
    const fs::path corpus = env ? fs::path(env) : fs::path(MODCRATE_SOURCE_DIR) / ".." / "shared" / "corpus";
    if (!fs::exists(corpus)) {
        std::fprintf(stderr, "no corpus at %s\n", corpus.c_str());
        return 1;
    }
    const fs::path root = fs::temp_directory_path() / "modcrate-bench-redirect";
    const std::vector<fs::path> files = MakeTree(corpus, root / "tree", copies);
    std::uint64_t treeBytes = 0;
    for (const fs::path& f : files) treeBytes += fs::file_size(f);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("tree: %zu packages, %.1f MB; %u cores; %d runs\n", files.size(), double(treeBytes) / 1e6,
                cores, runs);

    const auto ours = [&](std::optional<EUzFormat> format, unsigned threads) {
        return [&files, format, threads](const fs::path& out) {
            CMcDoc doc;
            for (const char* ext : kPackageExtensions) {
                CMcFileType type;
                type.SetName(ext + 1);
                type.SetRules(std::string("Suffix ") + ext);
                type.SetTargetDir("System");
                type.SetSelect(true);
                doc.AddFileType(type);
            }
            for (const fs::path& f : files) doc.AddInput(f.string());
            SMcRedirectOptions options;
            options.folder = out.string();
            options.format = format;
            options.threads = threads;
            const SMcRedirectResult result = WriteRedirect(doc, options);
            if (!result.Ok()) std::fprintf(stderr, "%s\n", result.error->GetMessage());
            return result.Ok() ? 0 : 1;
        };
    };
    const auto peer = [&files](const std::string& command, const std::string& ext) {
        return [&files, command, ext](const fs::path& out) {
            std::string script;
            for (const fs::path& f : files)
                script += command + " '" + f.string() + "' > '" +
                          (out / (f.filename().string() + ext)).string() + "'\n";
            return std::system(script.c_str()) == 0 ? 0 : 1;
        };
    };
    std::vector<SContender> contenders = {
        {".uz, 1 thread", ours(EUzFormat::Uz, 1)},
        {".uz, all cores", ours(EUzFormat::Uz, cores)},
        {"bzip2 -9, file by file", peer("bzip2 -9 -c", ".bz2")},
        {".uz2, 1 thread", ours(EUzFormat::Uz2, 1)},
        {".uz2, all cores", ours(EUzFormat::Uz2, cores)},
        {"gzip -6, file by file", peer("gzip -6 -c", ".gz")},
    };
    for (int run = 0; run < runs; ++run) {
        for (SContender& c : contenders) {
            const fs::path out = root / "out";
            fs::remove_all(out);
            fs::create_directories(out);
            const SRun r = InChild([&] { return c.run(out); });
            c.seconds.push_back(r.seconds);
            c.cpuSeconds.push_back(r.cpuSeconds);
            c.peakKb = std::max(c.peakKb, r.peakKb);
            c.bytes = FolderBytes(out);
        }
    }
    std::printf("%-24s %8s %8s %12s %8s %8s\n", "", "wall s", "cpu s", "bytes", "ratio", "peak MB");
    for (const SContender& c : contenders)
        std::printf("%-24s %8.2f %8.2f %12llu %7.1f%% %8.1f\n", c.label.c_str(), Median(c.seconds),
                    Median(c.cpuSeconds), static_cast<unsigned long long>(c.bytes),
                    100.0 * double(c.bytes) / double(treeBytes), double(c.peakKb) / 1024);
    const auto ratio = [&](std::size_t a, std::size_t b) {
        return Median(contenders[a].seconds) / Median(contenders[b].seconds);
    };
    std::printf("goal .uz all cores / bzip2 -9 file by file: %.2f (at most 0.6)\n", ratio(1, 2));
    std::printf("goal .uz2 all cores / gzip -6 file by file: %.2f (at most 0.6)\n", ratio(4, 5));
    fs::remove_all(root / "out");
    return 0;
}
