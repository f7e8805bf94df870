// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "project/McPackageFile.h"

#include <sys/stat.h>

#include <memory>
#include <mutex>

#include "archive/UzFile.h"

namespace {

struct SDecoded {
    std::string path;
    off_t size = -1;
    timespec time{};
    std::shared_ptr<const UzBytes> data;
};

// The package inside the redirect file at path.
std::shared_ptr<const UzBytes> Decoded(const std::string& path) {
    static std::mutex lock;
    static SDecoded last;
    struct stat st {};
    const bool known = ::stat(path.c_str(), &st) == 0;
    {
        const std::lock_guard guard(lock);
        if (known && last.data && last.path == path && last.size == st.st_size &&
            last.time.tv_sec == st.st_mtim.tv_sec && last.time.tv_nsec == st.st_mtim.tv_nsec)
            return last.data;
    }
    auto data = std::make_shared<const UzBytes>(UzLoadFile(path).data);
    const std::lock_guard guard(lock);
    if (known) last = {path, st.st_size, st.st_mtim, data};
    return data;
}

}  // namespace

CUnFile OpenPackageFile(const std::string& path) {
    if (!UzFormatOfName(path)) return CUnFile(path);
    return CUnFile(path, *Decoded(path));
}

CUnUtils OpenPackage(const std::string& path) {
    if (!UzFormatOfName(path)) return CUnUtils(path);
    return CUnUtils(path, *Decoded(path));
}
