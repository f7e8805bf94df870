// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Paths given on the command line, in the form the project stores them.
#pragma once

#include <filesystem>
#include <string>

// The absolute, lexically normal form of a path, without a trailing '/'
// (except for the root itself).
inline std::string CliAbsolutePath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec) p = path;
    std::string text = p.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}
