// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CMcFile: a file path and its parts (directory with leading and trailing
// '/', base name, extension with its dot, name with extension). Paths have
// no drive on this platform; GetDrive is always empty.
#pragma once

#include <string>
#include <string_view>

class CMcFile {
public:
    CMcFile() = default;
    explicit CMcFile(std::string_view path) { Set(path); }

    // Stores the path and splits it; an empty path clears every part.
    void Set(std::string_view path);
    bool IsEmpty() const { return path_.empty(); }

    const std::string& GetPath() const { return path_; }
    const std::string& GetDrive() const { return drive_; }
    const std::string& GetDir() const { return dir_; }
    const std::string& GetBase() const { return base_; }
    const std::string& GetExt() const { return ext_; }
    const std::string& GetNameExt() const { return nameExt_; }

private:
    std::string path_;
    std::string drive_;
    std::string dir_;
    std::string base_;
    std::string ext_;
    std::string nameExt_;
};
