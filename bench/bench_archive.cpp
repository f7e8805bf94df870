// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Writes ZIP archives (best compression and stored), tar.gz and plain TAR
// archives of two generated trees, a release of about 200 MB that deflates
// about as slowly as real maps, code and textures, and 20,000 small files,
// with one thread and with all cores, and runs zip -r -9, 7z a -tzip -mx=9,
// tar | pigz -6 and -9, tar czf and tar cf on the same trees in the same
// run; the small files also go through modcrate-cli zip. Prints medians of
// wall and CPU time (user + system of every thread, of the shell and what it
// ran for a peer), output sizes, peak memory and the ratios the goals are set
// on. On a shared machine the wall ratios mostly show how many cores each
// side got; the CPU ratios show the engines.
//
// Run by hand: bench/bench_archive [--tree-mb=N] [--small-files=N] [--runs=N]
// [--keep=DIR]; --help lists the options. Not run in CI.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <iostream>

#include "archive/write/Tar.h"
#include "archive/write/Zip.h"
#include "archive/write/ZipStreamTar.h"

namespace fs = std::filesystem;

namespace {

// A fast seeded generator; the tree is the same in every run.
class CRandom {
public:
    explicit CRandom(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    unsigned Below(unsigned n) { return static_cast<unsigned>(Next() % n); }

private:
    std::uint64_t state_;
};

enum class Kind { Map, Code, Texture, Sound, Picture, Text };

// Structured package data: tokens from a shared vocabulary (names, property
// records, byte code) mixed with literal numbers; `noise` is the share of
// random bytes in 1/256ths.
void FillPackage(std::string& out, std::size_t size, CRandom& rng, unsigned noise) {
    static std::vector<std::string> vocabulary = [] {
        CRandom v(77);
        // Names and records share few distinct bytes, like real tables and
        // byte code: many short repeats, which is what makes deflate work hard.
        std::vector<std::string> words(1000);
        for (std::string& w : words) {
            w.resize(2 + v.Below(12));
            for (char& c : w) c = static_cast<char>('a' + v.Below(8));
        }
        return words;
    }();
    while (out.size() < size) {
        if (rng.Below(256) < noise) {
            for (unsigned k = 1 + rng.Below(8); k > 0; --k) out += static_cast<char>(rng.Below(16));
        } else {
            out += vocabulary[rng.Below(1000)];
        }
    }
    out.resize(size);
}

void FillTexture(std::string& out, std::size_t size, CRandom& rng) {
    // Palette indices: smooth runs in part of each row, dithered noise in the rest.
    while (out.size() < size) {
        const unsigned width = 256;
        const unsigned smooth = 8 + rng.Below(40);
        unsigned char base = static_cast<unsigned char>(rng.Below(256));
        for (unsigned x = 0; x < width; ++x) {
            if (x < smooth)
                out += static_cast<char>(base + x / 16);
            else
                out += static_cast<char>(base + rng.Below(4));  // dithered between nearby shades
        }
    }
    out.resize(size);
}

void FillSound(std::string& out, std::size_t size, CRandom& rng) {
    // 16-bit samples: a slow wave with noisy low bits.
    double phase = 0;
    while (out.size() < size) {
        phase += 0.01 + rng.Below(100) / 10000.0;
        const int sample =
            static_cast<int>(8000 * __builtin_sin(phase)) + static_cast<int>(rng.Below(512)) - 256;
        out += static_cast<char>(sample & 0xFF);
        out += static_cast<char>((sample >> 8) & 0xFF);
    }
    out.resize(size);
}

void FillPicture(std::string& out, std::size_t size, CRandom& rng) {
    out = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11);
    while (out.size() < size) {
        const std::uint64_t r = rng.Next();
        out.append(reinterpret_cast<const char*>(&r), 8);
    }
    out.resize(size);
}

void WriteGenerated(const fs::path& path, Kind kind, std::size_t size, std::uint64_t seed) {
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    CRandom rng(seed);
    const std::size_t chunk = 1 << 20;  // generated and written a piece at a time
    std::string piece;
    for (std::size_t done = 0; done < size; done += chunk) {
        const std::size_t n = std::min(chunk, size - done);
        piece.clear();
        switch (kind) {
            case Kind::Map: FillPackage(piece, n, rng, 60); break;
            case Kind::Code: FillPackage(piece, n, rng, 12); break;
            case Kind::Text: FillPackage(piece, n, rng, 5); break;
            case Kind::Texture: FillTexture(piece, n, rng); break;
            case Kind::Sound: FillSound(piece, n, rng); break;
            case Kind::Picture: FillPicture(piece, n, rng); break;
        }
        file.write(piece.data(), static_cast<std::streamsize>(n));
    }
}

struct TreeFile {
    std::string name;
    fs::path path;
    std::uint64_t size;
};

std::vector<TreeFile> MakeReleaseTree(const fs::path& root, double megabytes) {
    struct Group {
        const char* folder;
        const char* prefix;
        const char* ext;
        Kind kind;
        int count;
        double share;  // of the whole tree
    };
    const Group groups[] = {
        {"Maps", "DM-Arena", ".unr", Kind::Map, 6, 0.30},     {"System", "Pack", ".u", Kind::Code, 10, 0.15},
        {"Textures", "Tex", ".utx", Kind::Texture, 5, 0.25},  {"Sounds", "Snd", ".uax", Kind::Sound, 8, 0.20},
        {"Screens", "Shot", ".jpg", Kind::Picture, 20, 0.09}, {"Help", "Readme", ".txt", Kind::Text, 4, 0.01},
    };
    std::vector<TreeFile> files;
    std::uint64_t seed = 1;
    for (const Group& g : groups) {
        const auto each = static_cast<std::uint64_t>(megabytes * g.share * 1e6 / g.count);
        for (int i = 0; i < g.count; ++i) {
            TreeFile f;
            f.name = std::string(g.folder) + "/" + g.prefix + std::to_string(i) + g.ext;
            f.path = root / f.name;
            f.size = each + (seed * 7919) % 4096;  // sizes off the block boundaries
            if (!fs::exists(f.path) || fs::file_size(f.path) != f.size) WriteGenerated(f.path, g.kind, f.size, seed);
            files.push_back(f);
            ++seed;
        }
    }
    return files;
}

// 20,000 small files of about 1.5 KB in 100 folders, text-like.
std::vector<TreeFile> MakeSmallFilesTree(const fs::path& root, int count) {
    std::vector<TreeFile> files;
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        TreeFile f;
        f.name = "Folder" + std::to_string(i % 100) + "/File" + std::to_string(i) + ".txt";
        f.path = root / f.name;
        f.size = 1000 + static_cast<std::uint64_t>(i * 7919) % 1000;
        if (!fs::exists(f.path) || fs::file_size(f.path) != f.size) {
            fs::create_directories(f.path.parent_path());
            CRandom rng(100000 + static_cast<std::uint64_t>(i));
            bytes.clear();
            FillPackage(bytes, f.size, rng, 5);
            std::ofstream file(f.path, std::ios::binary);
            file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        files.push_back(f);
    }
    return files;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double CpuSeconds(const rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Usage {
    long peakKb = 0;
    double cpuSeconds = 0;
};

// Runs a shell command; returns the peak memory of the command's processes
// as the system reports it for the shell and what it waited for, and their
// processor time.
Usage RunPeer(const std::string& command) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "peer failed (%d): %s\n", status, command.c_str());
    return {usage.ru_maxrss, CpuSeconds(usage)};
}

Usage SelfUsage() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {usage.ru_maxrss, CpuSeconds(usage)};
}

long PeakKb() { return SelfUsage().peakKb; }

// One way of making an archive of a tree: ours (at a thread count) or a peer.
struct Contender {
    std::string label;
    std::function<Usage(const fs::path& tree, const std::vector<TreeFile>& files, const std::string& out)> run;
    std::vector<double> seconds;
    std::vector<double> cpuSeconds;  // of every thread, on a shared machine steadier than the wall
    std::uint64_t bytes = 0;
    long peakKb = 0;
};

Contender Ours(const std::string& label, unsigned threads,
               std::function<void(const std::vector<TreeFile>&, const std::string&)> write) {
    Contender c;
    c.label = label;
    c.run = [threads, write](const fs::path&, const std::vector<TreeFile>& files, const std::string& out) {
        setenv("MODCRATE_THREADS", std::to_string(threads).c_str(), 1);
        const Usage before = SelfUsage();
        write(files, out);
        const Usage after = SelfUsage();
        return Usage{after.peakKb, after.cpuSeconds - before.cpuSeconds};
    };
    return c;
}

Contender Peer(const std::string& label, const std::string& command) {
    Contender c;
    c.label = label;
    c.run = [command](const fs::path& tree, const std::vector<TreeFile>&, const std::string& out) {
        std::string line = command;
        line.replace(line.find("OUT"), 3, "'" + out + "'");
        return RunPeer("cd '" + tree.string() + "' && " + line);
    };
    return c;
}

void WriteZip(const std::vector<TreeFile>& files, const std::string& out) {
    CZip zip;
    for (const TreeFile& f : files) zip.AddFile(CZipFlags(9), f.path.string(), f.name);
    CZipNotification n;
    zip.Save(out, &n);
}

void WriteZipStored(const std::vector<TreeFile>& files, const std::string& out) {
    CZip zip;
    for (const TreeFile& f : files) zip.AddFile(CZipFlags(0), f.path.string(), f.name);
    CZipNotification n;
    zip.Save(out, &n);
}

void WriteTar(const std::vector<TreeFile>& files, const std::string& out) {
    CTarFile_l entries;
    for (const TreeFile& f : files) entries.emplace_back(f.path.string(), f.name);
    CZipNotification n;
    CTar(entries).SaveTar(out, &n);
}

// A project of the tree's files as documents (entries "Help/<name>").
std::string WriteProject(const fs::path& root, const std::vector<TreeFile>& files) {
    const fs::path path = root / "bench.mcp";
    std::ofstream out(path, std::ios::binary);
    out << "[FileTypeList]\r\nCount=1\r\n\r\n[FileType_1]\r\nName=Documents\r\nRules=-Suffix .txt\r\n"
           "TargetDir=Help\r\nSuffixes=\r\nAutoSearch=false\r\nSelect=true\r\n\r\n"
           "[ZipSettings]\r\nPathMode=1\r\nCompressMode=0\r\n\r\n[InputList]\r\nCount="
        << files.size() << "\r\n";
    for (std::size_t k = 0; k < files.size(); ++k)
        out << "\r\n[Input_" << k + 1 << "]\r\nFileType=Documents\r\nFile=" << files[k].path.string()
            << "\r\nSelect=true\r\n";
    return path.string();
}

void WriteTarGz(const std::vector<TreeFile>& files, const std::string& out) {
    CTarFile_l entries;
    for (const TreeFile& f : files) entries.emplace_back(f.path.string(), f.name);
    CZipNotification n;
    CTar(entries).SaveGzip(out, &n);
}

// The writer of the previous release: one zlib gzip stream fed by the TAR
// stream on one thread.
void WriteTarGzSingleStream(const std::vector<TreeFile>& files, const std::string& out) {
    CTarFile_l entries;
    for (const TreeFile& f : files) entries.emplace_back(f.path.string(), f.name);
    CZipStreamTar stream(entries);
    gzFile gz = gzopen(out.c_str(), "wb");
    gzbuffer(gz, 1 << 17);
    unsigned char piece[4096];
    while (!stream.IsEof()) {
        const std::size_t got = stream.Read(piece, sizeof piece);
        gzwrite(gz, piece, static_cast<unsigned>(got));
    }
    gzclose(gz);
}

struct Case {
    std::string title;
    std::string ext;  // zip adds ".zip" to a name without it
    fs::path tree;
    const std::vector<TreeFile>* files;
    std::vector<Contender> contenders;
    // Rows to compare: (ours, peer) by index, with the goal's limit of the
    // wall ratio and of the size ratio (0: none).
    struct Goal {
        std::size_t ours, other;
        double wallLimit, sizeLimit;
    };
    std::vector<Goal> goals;
    long memoryLimitKb = 0;  // of the first contender, 0: none
};

fs::path g_root;
int g_runs = 3;
std::vector<Case> g_cases;

// Runs alternate between the contenders, so that a busy spell of the
// machine does not fall on one of them only.
void RunCase(benchmark::State& state, Case& c) {
    const fs::path out = g_root / ("out" + c.ext);
    for (auto _ : state) {
        for (int run = 0; run < g_runs; ++run) {
            for (Contender& who : c.contenders) {
                fs::remove(out);
                const auto start = std::chrono::steady_clock::now();
                const Usage usage = who.run(c.tree, *c.files, out.string());
                who.seconds.push_back(Seconds(start));
                who.cpuSeconds.push_back(usage.cpuSeconds);
                who.bytes = fs::exists(out) ? fs::file_size(out) : 0;
                who.peakKb = std::max(who.peakKb, usage.peakKb);
            }
        }
    }
    fs::remove(out);
    for (const Case::Goal& g : c.goals) {
        const Contender &a = c.contenders[g.ours], &b = c.contenders[g.other];
        state.counters[a.label + " / " + b.label + " wall"] = Median(a.seconds) / Median(b.seconds);
    }
}

const char* Verdict(double value, double limit) {
    return limit <= 0 ? "" : value <= limit ? " (goal met)" : " (goal missed)";
}

void PrintCase(const Case& c) {
    std::uint64_t input = 0;
    for (const TreeFile& f : *c.files) input += f.size;
    std::printf("\n%s: %zu files, %.1f MB; medians of %d runs\n", c.title.c_str(), c.files->size(), input / 1e6,
                g_runs);
    std::printf("  %-36s %9s %9s %9s %14s %10s\n", "", "wall s", "cpu s", "MB/s in", "bytes", "peak KB");
    for (const Contender& who : c.contenders)
        std::printf("  %-36s %9.2f %9.2f %9.1f %14llu %10ld\n", who.label.c_str(), Median(who.seconds),
                    Median(who.cpuSeconds), input / 1e6 / Median(who.seconds),
                    static_cast<unsigned long long>(who.bytes), who.peakKb);
    for (const Case::Goal& g : c.goals) {
        const Contender &a = c.contenders[g.ours], &b = c.contenders[g.other];
        const double wall = Median(a.seconds) / Median(b.seconds);
        const double cpu = Median(a.cpuSeconds) / Median(b.cpuSeconds);
        const double size = double(a.bytes) / double(b.bytes);
        std::printf("  %-36s wall %.3f%s, cpu %.3f, size %.4f%s\n", (a.label + " / " + b.label).c_str(), wall,
                    Verdict(wall, g.wallLimit), cpu, size, Verdict(size, g.sizeLimit));
    }
    if (c.memoryLimitKb > 0) {
        const Contender& a = c.contenders.front();
        std::printf("  %-36s peak %ld KB%s\n", a.label.c_str(), a.peakKb,
                    a.peakKb < c.memoryLimitKb ? " (goal met)" : " (goal missed)");
    }
}

void AddReleaseCases(const fs::path& tree, const std::vector<TreeFile>& files, unsigned cores) {
    const std::string all = std::to_string(cores);
    const std::string many = "Modcrate " + all + " threads";
    const std::string pigz = "tar -cf - . | pigz -p " + all;
    g_cases.push_back({"ZIP, best compression, release tree", ".zip", tree, &files,
                       {Ours(many, cores, WriteZip), Ours("Modcrate 1 thread", 1, WriteZip),
                        Peer("zip -r -9", "zip -q -r -9 OUT ."), Peer("7z a -tzip -mx=9", "7z a -bd -bso0 -tzip -mx=9 OUT .")},
                       {{0, 2, 0.6, 0.98}, {0, 3, 0, 0}, {1, 2, 0, 0}}});
    g_cases.push_back({"tar.gz, release tree", ".tar.gz", tree, &files,
                       {Ours(many, cores, WriteTarGz), Ours("Modcrate 1 thread", 1, WriteTarGz),
                        Peer(pigz + " -6", pigz + " -6 > OUT"), Peer(pigz + " -9", pigz + " -9 > OUT"),
                        Peer("tar czf", "tar czf OUT .")},
                       {{0, 2, 0.65, 0.995}, {0, 3, 0, 0}, {1, 4, 0, 0}}});
    g_cases.push_back({"nothing compressed, release tree", ".zip", tree, &files,
                       {Ours("Modcrate stored ZIP, " + all + " threads", cores, WriteZipStored),
                        Ours("Modcrate plain TAR", cores, WriteTar), Peer("tar cf", "tar cf OUT .")},
                       {{0, 2, 1.5, 0}, {1, 2, 1.5, 0}}});
}

void AddSmallFileCases(const fs::path& tree, const std::vector<TreeFile>& files, unsigned cores) {
    const std::string project = WriteProject(g_root, files);
    const std::string all = std::to_string(cores);
    const std::string cli =
        "MODCRATE_THREADS=" + all + " " + MODCRATE_CLI_PATH + " zip '" + project + "' OUT --force >/dev/null";
    g_cases.push_back({std::to_string(files.size()) + " small files, ZIP", ".zip", tree, &files,
                       {Peer("modcrate-cli zip, " + all + " threads", cli),
                        Ours("Modcrate 1 thread", 1, WriteZip),
                        Peer("zip -r -9", "zip -q -r -9 OUT ."), Peer("7z a -tzip -mx=9", "7z a -bd -bso0 -tzip -mx=9 OUT .")},
                       {{0, 2, 0.7, 0}, {1, 2, 0, 0}},
                       64 * 1024});
    g_cases.push_back({std::to_string(files.size()) + " small files, tar.gz", ".tar.gz", tree, &files,
                       {Ours("Modcrate " + all + " threads", cores, WriteTarGz),
                        Ours("Modcrate 1 thread", 1, WriteTarGz),
                        Ours("previous single-stream writer", 1, WriteTarGzSingleStream),
                        Peer("tar -cf - . | pigz -p " + all + " -6", "tar -cf - . | pigz -p " + all + " -6 > OUT")},
                       {{0, 3, 0.65, 0.995}, {1, 2, 1.0, 0}}});
}

void PrintHelp() {
    std::printf(
        "usage: bench_archive [--tree-mb=N] [--small-files=N] [--runs=N] [--keep=DIR] [benchmark options]\n"
        "\n"
        "Generates a release tree of N MB (default 200) and N small files (default 20000; 0 leaves\n"
        "them out), archives them with Modcrate and with zip, 7z, tar, pigz and modcrate-cli, and\n"
        "prints medians of wall and CPU time, sizes, peak memory and the ratios of the goals.\n"
        "\n"
        "  --runs=N      runs of every contender, alternated (default 3)\n"
        "  --keep=DIR    generate the trees in DIR and keep them (reused by the next run);\n"
        "                without it they go to a temporary folder removed at the end\n"
        "  --help        this text; nothing is generated or run\n"
        "\n"
        "Options of Google Benchmark (--benchmark_filter=REGEX and others) are passed on.\n");
}

}  // namespace

int main(int argc, char** argv) {
    double megabytes = 200;
    int smallFiles = 20000;
    std::string keep;
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintHelp();
            return 0;
        }
        if (std::strncmp(argv[i], "--tree-mb=", 10) == 0)
            megabytes = std::atof(argv[i] + 10);
        else if (std::strncmp(argv[i], "--small-files=", 14) == 0)
            smallFiles = std::atoi(argv[i] + 14);
        else if (std::strncmp(argv[i], "--runs=", 7) == 0)
            g_runs = std::max(1, std::atoi(argv[i] + 7));
        else if (std::strncmp(argv[i], "--keep=", 7) == 0)
            keep = argv[i] + 7;
        else
            rest.push_back(argv[i]);
    }
    int benchArgc = static_cast<int>(rest.size());
    benchmark::Initialize(&benchArgc, rest.data());
    if (benchmark::ReportUnrecognizedArguments(benchArgc, rest.data())) return 1;

    g_root = keep.empty() ? fs::temp_directory_path() / ("modcrate-bench-archive-" + std::to_string(getpid()))
                          : fs::path(keep);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("generating %.0f MB and %d small files under %s\n", megabytes, smallFiles, g_root.c_str());
    std::fflush(stdout);
    const std::vector<TreeFile> release = MakeReleaseTree(g_root / "tree", megabytes);
    const std::vector<TreeFile> small = MakeSmallFilesTree(g_root / "small", smallFiles);
    const long generatorKb = PeakKb();

    if (megabytes > 0) AddReleaseCases(g_root / "tree", release, cores);
    if (smallFiles > 0) AddSmallFileCases(g_root / "small", small, cores);
    for (Case& c : g_cases)
        benchmark::RegisterBenchmark(c.title.c_str(), [&c](benchmark::State& s) { RunCase(s, c); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\n%u cores\n", cores);
    for (const Case& c : g_cases)
        if (!c.contenders.front().seconds.empty()) PrintCase(c);
    // Compare between tree sizes (--tree-mb) to see that it does not grow with the files.
    std::printf("\npeak memory of this process: %ld KB (%ld KB after generating the trees)\n", PeakKb(),
                generatorKb);
    if (keep.empty()) fs::remove_all(g_root);
    return 0;
}
