// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "project/McPackageFile.h"

#include <sys/stat.h>

#include <memory>
#include <mutex>

#include "archive/uz/UzFile.h"

namespace {

struct SDecoded {
    std::string path;
    off_t size = -1;
    timespec time{};
    std::shared_ptr<CUzPackageReader> reader;
};

// The package inside the redirect file at path, as a source to read. A .uz2
// reader keeps the chunk it decoded last, so each open has its own; a .uz
// reader only reads its temporary file at an offset, so one serves all.
SUnSource Decoded(const std::string& path) {
    std::shared_ptr<CUzPackageReader> reader;
    if (UzFormatOfName(path) == EUzFormat::Uz2) {
        reader = std::make_shared<CUzPackageReader>(path);
    } else {
        static std::mutex lock;
        static SDecoded last;
        struct stat st {};
        const bool known = ::stat(path.c_str(), &st) == 0;
        {
            const std::lock_guard guard(lock);
            if (known && last.reader && last.path == path && last.size == st.st_size &&
                last.time.tv_sec == st.st_mtim.tv_sec && last.time.tv_nsec == st.st_mtim.tv_nsec)
                reader = last.reader;
        }
        if (!reader) {
            reader = std::make_shared<CUzPackageReader>(path);
            const std::lock_guard guard(lock);
            if (known) last = {path, st.st_size, st.st_mtim, reader};
        }
    }
    return {reader->Size(), [reader](std::uint64_t offset, byte_t* data, std::size_t size) {
                return reader->Read(offset, data, size);
            }};
}

}  // namespace

CUnFile OpenPackageFile(const std::string& path) {
    if (!UzFormatOfName(path)) return CUnFile(path);
    return CUnFile(path, Decoded(path));
}

CUnUtils OpenPackage(const std::string& path) {
    if (!UzFormatOfName(path)) return CUnUtils(path);
    return CUnUtils(path, Decoded(path));
}
