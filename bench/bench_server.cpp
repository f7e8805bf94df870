// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// A game server's redirect folder kept in step, on a server of 100 packages
// made here (30 maps, each importing two of 70 texture and code packages):
//   - a run with nothing to do: its time, and how many bytes it read
//     against the size of the packages (it reads headers and import tables
//     only, never a package in full);
//   - the update after one map with two new packages of its own joins the
//     server, against compressing just those three packages: the goal is
//     at most 1.2 times.
// Medians of --runs runs (default 5), on one thread so that both sides
// compare alike. Run by hand: bench/bench_server [--runs=N] [--kb=N] (the
// size of each package, default 400). Not run in CI.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "GeneratedBytes.h"
#include "PackageBuilder.h"
#include "archive/ZipNotification.h"
#include "foundation/TempFiles.h"
#include "packaging/ServerRedirect.h"

namespace fs = std::filesystem;

namespace {

std::string Package(const std::vector<std::string>& imports, std::size_t size, unsigned seed) {
    testsupport::PackageBuilder b(69);
    b.Name("None");
    for (const std::string& name : imports) b.ImportPackage(name);
    return b.Build() + testsupport::TextBytes(size, seed);
}

void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes this process has read so far (read and pread calls).
std::uint64_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

double Seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    std::size_t kb = 400;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0) runs = std::max(1, std::atoi(argv[i] + 7));
        if (std::strncmp(argv[i], "--kb=", 5) == 0)
            kb = static_cast<std::size_t>(std::max(1, std::atoi(argv[i] + 5)));
    }
    const CTempFolder temp(TempFolderBase(), "bench-server.");
    const fs::path root = temp.Path() / "server";
    const fs::path out = temp.Path() / "redirect";
    Write(root / "System/UnrealTournament.ini",
          "[Engine.GameEngine]\nServerPackages=Code0\n\n[Core.System]\nPaths=../System/*.u\nPaths=../Maps/"
          "*.unr\n"
          "Paths=../Textures/*.utx\n");
    std::uint64_t total = 0;
    for (int i = 0; i < 70; ++i) {
        const bool code = i < 10;
        const fs::path path = root / (code ? "System/Code" + std::to_string(i) + ".u"
                                           : "Textures/Tex" + std::to_string(i) + ".utx");
        Write(path, Package({}, kb * 1024, 100 + i));
        total += fs::file_size(path);
    }
    for (int i = 0; i < 30; ++i) {
        const fs::path path = root / ("Maps/DM-Map" + std::to_string(i) + ".unr");
        Write(path, Package({"Tex" + std::to_string(10 + i * 2 % 60), "Code" + std::to_string(i % 10)},
                            kb * 1024, 200 + i));
        total += fs::file_size(path);
    }
    fs::create_directories(out);
    const CStockData stock;
    CZipNotification n;
    SMcServerOptions options;
    options.redirect.folder = out.string();
    options.redirect.threads = 1;
    const auto sync = [&] {
        const SMcServerSet set = ChooseServerPackages(*ReadGameInstall(root.string()), stock);
        const SMcServerResult result = SyncServerRedirect(set, options, n);
        if (result.error) {
            std::fprintf(stderr, "%s\n", result.error->GetMessage());
            std::exit(1);
        }
        return result;
    };
    sync();

    std::vector<double> idle;
    std::uint64_t idleRead = 0;
    for (int r = 0; r < runs; ++r) {
        const std::uint64_t before = BytesRead();
        idle.push_back(Seconds([&] { sync(); }));
        idleRead = BytesRead() - before;
    }

    // A new map with two new packages of its own.
    const std::vector<fs::path> added = {root / "Maps/DM-New.unr", root / "Textures/NewTex1.utx",
                                         root / "Textures/NewTex2.utx"};
    Write(added[1], Package({}, kb * 1024, 300));
    Write(added[2], Package({}, kb * 1024, 301));
    Write(added[0], Package({"NewTex1", "NewTex2", "Tex10"}, kb * 1024, 302));
    std::vector<double> update;
    std::vector<double> alone;
    for (int r = 0; r < runs; ++r) {
        for (const fs::path& path : added) fs::remove(out / (path.filename().string() + ".uz"));
        update.push_back(Seconds([&] {
            const SMcServerResult result = sync();
            if (result.written.size() != added.size()) {
                std::fprintf(stderr, "wrote %zu files, not %zu\n", result.written.size(), added.size());
                std::exit(1);
            }
        }));
        const fs::path single = temp.Path() / ("alone" + std::to_string(r));
        fs::create_directories(single);
        SMcRedirectOptions only;
        only.folder = single.string();
        only.threads = 1;
        alone.push_back(Seconds([&] {
            WriteRedirectFiles(n, only, [&] {
                std::vector<SMcRedirectFile> files;
                for (const fs::path& path : added) {
                    SMcRedirectFile file;
                    file.input = path.string();
                    file.output = (single / (path.filename().string() + ".uz")).string();
                    file.inputBytes = fs::file_size(path);
                    files.push_back(file);
                }
                return files;
            });
        }));
    }
    const double ratio = Median(update) / Median(alone);
    std::printf("server: 100 packages of %zu KiB (%llu bytes)\n", kb, static_cast<unsigned long long>(total));
    std::printf("nothing to do:      %.3f s, %llu bytes read (%.2f%% of the packages)\n", Median(idle),
                static_cast<unsigned long long>(idleRead),
                100.0 * static_cast<double>(idleRead) / static_cast<double>(total));
    std::printf("update, 1 new map:  %.3f s\n", Median(update));
    std::printf("its 3 packages alone: %.3f s\n", Median(alone));
    std::printf("update / alone: %.2f (goal <= 1.20) %s\n", ratio, ratio <= 1.2 ? "met" : "NOT MET");
    return 0;
}
