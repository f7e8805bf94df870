// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// SHA-1 of a file or of bytes, as 40 lower-case hexadecimal digits: the
// fingerprint by which the games' own files are told from changed copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CSha1 {
public:
    CSha1();
    void Update(const void* data, std::size_t size);
    void Update(std::string_view data) { Update(data.data(), data.size()); }
    // The digest of everything given; the object is spent afterwards.
    std::string HexDigest();

private:
    void Block(const std::uint8_t* block);

    std::uint32_t state_[5];
    std::uint64_t length_ = 0;  // bytes given
    std::uint8_t buffer_[64];
    std::size_t buffered_ = 0;
};

// The SHA-1 of a file's contents; throws CError naming the file when it
// cannot be read.
std::string FileSha1(const std::string& path);
