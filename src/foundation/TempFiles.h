// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Temporary folders and files that leave nothing behind.
#pragma once

#include <filesystem>
#include <string>

// The system's folder of temporary files ($TMPDIR, else /tmp).
std::filesystem::path TempFolderBase();

// A fresh private folder named prefix + six random characters under parent,
// removed with everything in it on destruction. Throws a CError naming
// parent when it cannot be made.
class CTempFolder {
public:
    CTempFolder(const std::filesystem::path& parent, const std::string& prefix);
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A file without a name in the folder of temporary files, open for reading
// and writing, gone when its descriptor is closed. Throws a CError naming
// name when it cannot be made.
int CreateAnonymousFile(const std::string& name);
