// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "platform/CanonicalPath.h"

#include <filesystem>

#include "foundation/Text.h"

// Brings the many spellings of one file to a single form and a lower-case key; a failed lookup is
// told through ec, and the given path is then used unchanged.
std::string CanonicalPath(std::string_view path) {
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
    if (ec || canonical.empty()) return std::string(path);
    return canonical.string();
}

std::string CanonicalKey(std::string_view path) { return StrLowerCopy(CanonicalPath(path)); }
