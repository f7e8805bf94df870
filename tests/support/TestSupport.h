// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Shared helpers of the test suites: temporary folders, whole-file I/O,
// the real-data corpus and running modcrate-cli.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& Path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, const std::string& bytes);  // makes parent folders

// The corpus of real game files (MODCRATE_CORPUS overrides), or nothing when
// it is absent. Use with MODCRATE_REQUIRE_CORPUS to skip.
std::optional<fs::path> CorpusDir();
std::optional<fs::path> StockDir();
fs::path SourceDir();
fs::path BinaryDir();

// Every game file under the corpus (not the published release archives
// of its releases/ folder), sorted.
std::vector<fs::path> CorpusFiles();

// Runs a command through the shell; collects standard output and the exit code.
struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};
CommandResult RunCommand(const std::string& command);
// Path of the built modcrate-cli.
fs::path CliPath();
// Quotes a text for the shell.
std::string ShellQuote(const std::string& text);

}  // namespace testsupport

#define MODCRATE_REQUIRE_CORPUS(var)                                            \
    auto var##_opt = ::testsupport::CorpusDir();                                \
    if (!var##_opt) GTEST_SKIP() << "corpus of real game files is absent";      \
    const ::std::filesystem::path var = *var##_opt
