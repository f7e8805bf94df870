// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CFileStatus: what the file system says about a path (size, times, mode
// bits, and the creation time where the file system records one).
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

class CFileStatus {
public:
    // The status of the path (links followed), or nothing when the query
    // fails (no such file, no permission, ...).
    static std::optional<CFileStatus> Query(const std::string& path);

    std::uint64_t GetSize() const { return size_; }
    std::time_t GetModified() const { return modified_; }
    std::time_t GetAccessed() const { return accessed_; }
    std::time_t GetChanged() const { return changed_; }
    // Only where the file system keeps a birth time.
    std::optional<std::time_t> GetCreated() const { return created_; }
    // The st_mode bits: file kind and permissions.
    unsigned GetMode() const { return mode_; }
    bool IsDirectory() const;
    bool IsRegular() const;

private:
    std::uint64_t size_ = 0;
    std::time_t modified_ = 0;
    std::time_t accessed_ = 0;
    std::time_t changed_ = 0;
    std::optional<std::time_t> created_;
    unsigned mode_ = 0;
};
