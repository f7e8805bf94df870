// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "foundation/TempFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/Error.h"

namespace fs = std::filesystem;

fs::path TempFolderBase() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    return ec || base.empty() ? fs::path("/tmp") : base;
}

CTempFolder::CTempFolder(const fs::path& parent, const std::string& prefix) {
    std::string pattern = (parent / (prefix + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw CError::System(parent.string(), errno);
    path_ = pattern;
}

CTempFolder::~CTempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

int CreateAnonymousFile(const std::string& name) {
    const fs::path folder = TempFolderBase();
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // File systems without O_TMPFILE: an exclusive name, unlinked at once.
        std::string pattern = (folder / "modcrate-XXXXXX").string();
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) throw CError::System(name, errno ? errno : EIO);
        ::unlink(pattern.c_str());
    }
    return fd;
}
