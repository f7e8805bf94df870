// Writes a ZIP (level 9) and a .tar.gz of a generated release tree of about
// 200 MB and runs the command-line zip and tar on the same tree in the same
// run, then prints the ratios of wall time and of output size (ours / the
// peer's) and the peak memory of this process.
//
// Run by hand: bench/bench_archive [--tree-mb=N] [--keep=DIR]. Not run in CI.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "archive/Tar.h"
#include "archive/Zip.h"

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
        std::vector<std::string> words(3000);
        for (std::string& w : words) {
            w.resize(3 + v.Below(22));
            for (char& c : w) c = static_cast<char>(v.Below(100) < 60 ? 'a' + v.Below(26) : v.Below(256));
        }
        return words;
    }();
    while (out.size() < size) {
        if (rng.Below(256) < noise) {
            const std::uint64_t r = rng.Next();
            out.append(reinterpret_cast<const char*>(&r), 1 + rng.Below(8));
        } else {
            // Skewed choice: a few words are very common.
            const unsigned a = rng.Below(3000), b = rng.Below(3000);
            out += vocabulary[std::min(a, b) * std::min(a, b) / 3000];
        }
    }
    out.resize(size);
}

void FillTexture(std::string& out, std::size_t size, CRandom& rng) {
    // Palette indices: smooth runs in part of each row, dithered noise in the rest.
    while (out.size() < size) {
        const unsigned width = 256;
        const unsigned smooth = 40 + rng.Below(112);
        unsigned char base = static_cast<unsigned char>(rng.Below(256));
        for (unsigned x = 0; x < width; ++x) {
            if (x < smooth)
                out += static_cast<char>(base + x / 16);
            else
                out += static_cast<char>(rng.Next());
        }
    }
    out.resize(size);
}

void FillSound(std::string& out, std::size_t size, CRandom& rng) {
    // 16-bit samples: a slow wave with noisy low bits.
    double phase = 0;
    while (out.size() < size) {
        phase += 0.01 + rng.Below(100) / 10000.0;
        const int sample = static_cast<int>(8000 * __builtin_sin(phase)) + static_cast<int>(rng.Below(4096)) - 2048;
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

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long PeakKb(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

double RunPeer(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    if (status != 0) std::fprintf(stderr, "peer failed (%d): %s\n", status, command.c_str());
    return Seconds(start);
}

struct Comparison {
    const char* what;
    double ourSeconds = 0, peerSeconds = 0;
    std::uint64_t ourBytes = 0, peerBytes = 0;
};

fs::path g_root;
std::vector<TreeFile> g_tree;
std::vector<Comparison> g_results;

// Times `write` making `ours` and the shell command `peer` making `peerPath`
// from the tree folder, and records both.
void Compare(benchmark::State& state, const char* what, const std::string& name,
             const std::function<void(const std::string&)>& write, const std::string& peer) {
    Comparison c{what};
    const fs::path ours = g_root / ("ours" + name), peerPath = g_root / ("peer" + name);
    for (auto _ : state) {
        fs::remove(ours);
        fs::remove(peerPath);
        const auto start = std::chrono::steady_clock::now();
        write(ours.string());
        c.ourSeconds = Seconds(start);
        c.peerSeconds = RunPeer("cd '" + (g_root / "tree").string() + "' && " + peer + " '" + peerPath.string() + "'" +
                                (name == ".zip" ? " ." : " *"));
        c.ourBytes = fs::file_size(ours);
        c.peerBytes = fs::file_size(peerPath);
    }
    state.counters["time_ratio"] = c.ourSeconds / c.peerSeconds;
    state.counters["size_ratio"] = double(c.ourBytes) / double(c.peerBytes);
    g_results.push_back(c);
}

void BM_ZipLevel9(benchmark::State& state) {
    Compare(state, "ZIP level 9 vs zip -r -9", ".zip",
            [](const std::string& path) {
                CZip zip;
                for (const TreeFile& f : g_tree) zip.AddFile(CZipFlags(9), f.path.string(), f.name);
                CZipNotification n;
                zip.Save(path, &n);
            },
            "zip -q -r -9");
}

void BM_TarGzip(benchmark::State& state) {
    Compare(state, "tar.gz vs tar czf", ".tar.gz",
            [](const std::string& path) {
                CTarFile_l entries;
                for (const TreeFile& f : g_tree) entries.emplace_back(f.path.string(), f.name);
                CZipNotification n;
                CTar(entries).SaveGzip(path, &n);
            },
            "tar czf");
}

}  // namespace

int main(int argc, char** argv) {
    double megabytes = 200;
    std::string keep;
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--tree-mb=", 10) == 0)
            megabytes = std::atof(argv[i] + 10);
        else if (std::strncmp(argv[i], "--keep=", 7) == 0)
            keep = argv[i] + 7;
        else
            rest.push_back(argv[i]);
    }
    g_root = keep.empty() ? fs::temp_directory_path() / "modcrate-bench-archive" : fs::path(keep);
    std::printf("generating %.0f MB under %s\n", megabytes, g_root.c_str());
    g_tree = MakeReleaseTree(g_root / "tree", megabytes);
    const long generatorKb = PeakKb(RUSAGE_SELF);

    int benchArgc = static_cast<int>(rest.size());
    benchmark::Initialize(&benchArgc, rest.data());
    benchmark::RegisterBenchmark("ZipLevel9", BM_ZipLevel9)->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("TarGzip", BM_TarGzip)->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\n%-28s %9s %9s %10s %14s %14s %10s\n", "", "ours s", "peer s", "time ratio", "ours bytes",
                "peer bytes", "size ratio");
    for (const Comparison& c : g_results)
        std::printf("%-28s %9.2f %9.2f %10.3f %14llu %14llu %10.4f\n", c.what, c.ourSeconds, c.peerSeconds,
                    c.ourSeconds / c.peerSeconds, static_cast<unsigned long long>(c.ourBytes),
                    static_cast<unsigned long long>(c.peerBytes), double(c.ourBytes) / double(c.peerBytes));
    // Compare between tree sizes (--tree-mb) to see that it does not grow with the files.
    std::printf("peak memory of this process: %ld KB (%ld KB after generating the tree)\n", PeakKb(RUSAGE_SELF),
                generatorKb);
    if (keep.empty()) fs::remove_all(g_root);
    return 0;
}
