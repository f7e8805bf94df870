// Helpers of the commands that write decoded pictures to a folder.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/Error.h"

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
