// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CPathParts: a path split into drive, directory, base name and extension.
// Paths have no drive here. The directory keeps its leading and trailing
// '/' ("/games/ut/" for "/games/ut/Maps.txt", "" for "Maps.txt"); the
// extension starts at the last dot of the last component ("" if none).
#pragma once

#include <string>
#include <string_view>

class CPathParts {
public:
    CPathParts() = default;
    explicit CPathParts(std::string_view path);

    const std::string& GetDrive() const { return drive_; }
    const std::string& GetDir() const { return dir_; }
    const std::string& GetBase() const { return base_; }
    const std::string& GetExt() const { return ext_; }
    std::string GetNameExt() const { return base_ + ext_; }

private:
    std::string drive_;
    std::string dir_;
    std::string base_;
    std::string ext_;
};
