// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Helpers of the packaging tests: projects made of small files and maps,
// and readers of the archives the releases write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "project/McDoc.h"

namespace releasetest {

namespace fs = std::filesystem;

// Adds a selected file type recognising the given suffix ("Suffix .unr").
void AddType(CMcDoc& doc, const std::string& name, const std::string& suffix, const std::string& targetDir,
             bool level = false);
// The types most tests use: Map (.unr and .ut2, Maps, the Level pane),
// Textures (.utx, Textures), Pictures (.jpg, .gz, Help), Code (.u, System).
void AddStandardTypes(CMcDoc& doc);
// Writes the file and adds it as an input; fails the test when it is refused.
void AddInput(CMcDoc& doc, const fs::path& path, const std::string& bytes);
// A map whose level information gives the title and enter text (either may
// be empty); added as an input when doc is given.
std::string MapBytes(const std::string& title, const std::string& enterText);

struct ArchiveEntry {
    std::string name;
    std::string data;
    std::uint16_t bitFlag = 0;  // ZIP only
};
// The entries of a ZIP archive, by its central directory; data inflated.
std::vector<ArchiveEntry> ReadZip(const std::string& bytes, std::string* comment = nullptr);
// The entries of a TAR archive.
std::vector<ArchiveEntry> ReadTar(const std::string& bytes);
std::string Gunzip(const std::string& bytes);
std::vector<std::string> Names(const std::vector<ArchiveEntry>& entries);

}  // namespace releasetest
