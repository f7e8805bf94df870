// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p = fs::temp_directory_path() / ("modcrate-test-" + std::to_string(getpid()) + "-" +
                                                  std::to_string(rd()));
        if (fs::create_directory(p)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may take write permission away; give it back before removing.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::optional<fs::path> CorpusDir() {
    const char* env = std::getenv("MODCRATE_CORPUS");
    fs::path p = env && *env ? fs::path(env) : fs::path(MODCRATE_CORPUS_DIR);
    std::error_code ec;
    if (fs::is_directory(p, ec)) return fs::canonical(p, ec);
    return std::nullopt;
}

std::optional<fs::path> StockDir() {
    fs::path p(MODCRATE_STOCK_DIR);
    std::error_code ec;
    if (fs::is_directory(p, ec)) return fs::canonical(p, ec);
    return std::nullopt;
}

fs::path SourceDir() { return MODCRATE_SOURCE_DIR; }
fs::path BinaryDir() { return MODCRATE_BINARY_DIR; }

std::vector<fs::path> CorpusFiles() {
    std::vector<fs::path> files;
    auto dir = CorpusDir();
    if (!dir) return files;
    for (auto it = fs::recursive_directory_iterator(*dir); it != fs::recursive_directory_iterator(); ++it) {
        // releases/ holds published archives, read by the archive tests.
        if (it->is_directory() && it.depth() == 0 && it->path().filename() == "releases") {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && it->path().extension() != ".md") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string ShellQuote(const std::string& text) {
    std::string q = "'";
    for (char c : text) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

CommandResult RunCommand(const std::string& command) {
    TempDir tmp;
    fs::path errPath = tmp / "stderr";
    std::string full = command + " 2>" + ShellQuote(errPath.string());
    CommandResult result;
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::error_code ec;
    if (fs::exists(errPath, ec)) result.err = ReadFile(errPath);
    return result;
}

fs::path CliPath() {
    const char* env = std::getenv("MODCRATE_CLI");
    if (env && *env) return env;
    return BinaryDir() / "bin" / "modcrate-cli";
}

}  // namespace testsupport
