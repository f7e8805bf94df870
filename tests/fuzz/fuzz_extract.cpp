// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Fuzz target: an archive of any kind from arbitrary bytes, unpacked into a
// fresh folder. Reading and unpacking may fail only with a CError, and
// nothing may appear beside the target folder, neither the archive's files
// nor the staging folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "archive/ArchiveExtract.h"
#include "foundation/Error.h"

namespace fs = std::filesystem;

namespace {

// A private folder for the whole run: the archive file and the target.
const fs::path& WorkFolder() {
    static const fs::path folder = [] {
        std::string name = (fs::temp_directory_path() / "modcrate-fuzz-extract-XXXXXX").string();
        if (!::mkdtemp(name.data())) __builtin_trap();
        return fs::path(name);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& work = WorkFolder();
    const fs::path archive = work / "in.zip";
    const fs::path target = work / "out";
    if (std::FILE* f = std::fopen(archive.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    SArchiveLimits limits;
    limits.memory = 1 << 16;
    limits.entries = 256;
    limits.floor = 1 << 20;
    try {
        ExtractArchive(archive.string(), target.string(), {}, limits);
    } catch (const CError&) {
    }
    std::size_t beside = 0;
    for (const auto& entry : fs::directory_iterator(work)) {
        (void)entry;
        ++beside;
    }
    if (beside > 2) __builtin_trap();  // in.zip and out, nothing else
    std::error_code ec;
    fs::remove_all(target, ec);
    return 0;
}
