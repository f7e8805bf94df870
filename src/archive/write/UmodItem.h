// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CUmodItem: one file of a UMOD package: bytes in memory (kept alive by the
// caller until the package has been read) or a file on disk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CUmodItem {
public:
    const unsigned char* data = nullptr;  // memory item; not owned
    std::int64_t size = 0;
    std::optional<std::string> sourcePath;  // file item
    std::string name;                       // path inside the package, '/' separated
    std::int64_t offset = 0;                // of its data from the start of the package
    std::int32_t flags = 0;                 // installer flags: 3 for the manifests
};
using CUmodItem_l = std::vector<CUmodItem>;
