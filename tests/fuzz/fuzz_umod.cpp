// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Fuzz target: a UMOD package from arbitrary bytes. Opening it and reading
// every file it lists may fail only with a CError, and never reads more
// than the package holds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/read/UmodReader.h"
#include "foundation/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        CArchiveSpool spool("fuzz", 1 << 20);
        spool.Append(data, size);
        CUmodReader reader(std::move(spool));
        std::vector<unsigned char> buffer(4096);
        std::uint64_t total = 0;
        SArchiveEntry entry;
        while (reader.NextEntry(entry))
            while (const std::size_t n = reader.ReadData(buffer.data(), buffer.size())) total += n;
        if (total > size) __builtin_trap();
    } catch (const CError&) {
    }
    return 0;
}
