// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Helpers of the commands that write decoded pictures to a folder.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "CliText.h"
#include "foundation/Error.h"
#include "foundation/Text.h"

// Makes the output folder (and its parents); fails with CError(dir, reason).
inline std::filesystem::path CliMakeOutDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) throw CError(dir, ec ? ec.message() : "Not a directory");
    return dir;
}

// An object name as a file name: bytes other than letters, digits, '-', '_'
// and '.' become '_', and a name of dots only gets a leading '_', so that a
// package cannot name a path outside the output folder.
inline std::string CliSafeFileName(const std::string& name) {
    std::string safe = name;
    for (char& c : safe) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.';
        if (!plain) c = '_';
    }
    if (safe.find_first_not_of('.') == std::string::npos) return "_" + safe;
    return safe;
}

// Distinct file names for the pictures of one run: a name taken before
// (ignoring case, for folders that ignore it) gets the suffix _2, _3, ...
class CliPictureNames {
public:
    std::string Take(const std::string& stem, const std::string& extension) {
        std::string name = stem + "." + extension;
        for (int n = 2; !taken_.insert(StrLowerCopy(name)).second; ++n)
            name = stem + "_" + std::to_string(n) + "." + extension;
        return name;
    }

private:
    std::set<std::string> taken_;
};

// Refuses, before anything is written, to replace files unless force: the
// first of the names that exists in dir is "File exists". Whatever is not a
// regular file is refused even with force.
inline void CliCheckPictureFiles(const std::filesystem::path& dir, const std::vector<std::string>& names,
                                 bool force) {
    for (const std::string& name : names) {
        const std::filesystem::path path = dir / name;
        std::error_code ec;
        const auto status = std::filesystem::symlink_status(path, ec);
        if (ec || !std::filesystem::exists(status)) continue;
        if (!std::filesystem::is_regular_file(std::filesystem::status(path, ec)))
            throw CError(path.string(), "Not a regular file");
        if (!force) throw CliFileExists(path.string());
    }
}
