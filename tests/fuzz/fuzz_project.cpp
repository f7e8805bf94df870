// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Fuzz target: a project file from arbitrary bytes. Loading it into a
// document (the INI reader, then every section the document takes) may
// fail only with a CError. (Saving is left out: its flush to the disk
// would make the target a hundred times slower.)
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/Error.h"
#include "project/McDoc.h"

namespace {

// The input as a file in memory, reopened by the reader through its path.
int InputFile() {
    static const int fd = ::memfd_create("fuzz_project.mcp", MFD_CLOEXEC);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = InputFile();
    if (fd < 0 || ::ftruncate(fd, 0) != 0) return 0;
    if (size && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    try {
        CMcDoc doc;
        doc.LoadProject("/proc/self/fd/" + std::to_string(fd));
    } catch (const CError&) {
    }
    return 0;
}
