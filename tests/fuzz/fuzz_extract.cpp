// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Fuzz target: an archive of any kind from arbitrary bytes, unpacked into a
// fresh folder. Reading and unpacking may fail only with a CError, and
// nothing may appear beside the target folder, neither the archive's files
// nor the staging folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "archive/read/ArchiveExtract.h"
#include "foundation/Error.h"
#include "foundation/TempFiles.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CTempFolder work(TempFolderBase(), "modcrate-fuzz-extract-");
    const fs::path archive = work.Path() / "in.zip";
    if (std::FILE* f = std::fopen(archive.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    SArchiveLimits limits;
    limits.memory = 1 << 16;
    limits.entries = 64;
    limits.floor = 1 << 16;
    try {
        ExtractArchive(archive.string(), (work.Path() / "out").string(), {}, limits);
    } catch (const CError&) {
    }
    std::size_t beside = 0;
    for (const auto& entry : fs::directory_iterator(work.Path())) {
        (void)entry;
        ++beside;
    }
    if (beside > 2) __builtin_trap();  // in.zip and out, nothing else
    return 0;
}
