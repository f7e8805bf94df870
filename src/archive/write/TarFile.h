// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CTarFile: one entry of a TAR archive: a file on disk, or bytes in memory
// that the caller keeps alive until the archive is written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CTarFile {
public:
    CTarFile(std::string sourcePath, std::string name)
        : sourcePath_(std::move(sourcePath)), name_(std::move(name)) {}
    CTarFile(const void* data, std::uint64_t size, std::string name)
        : name_(std::move(name)), data_(static_cast<const unsigned char*>(data)), size_(data ? size : 0) {}

    bool IsFile() const { return sourcePath_.has_value(); }
    const std::optional<std::string>& GetSourcePath() const { return sourcePath_; }
    const std::string& GetName() const { return name_; }
    const unsigned char* GetData() const { return data_; }
    std::uint64_t GetSize() const { return size_; }

private:
    std::optional<std::string> sourcePath_;
    std::string name_;
    const unsigned char* data_ = nullptr;
    std::uint64_t size_ = 0;
};
using CTarFile_l = std::vector<CTarFile>;
