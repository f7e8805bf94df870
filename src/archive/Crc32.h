// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CCrc32: the standard CRC-32 (reflected polynomial 0xEDB88320, register
// inverted before and after), the one stored in ZIP and gzip files,
// computed by zlib's crc32.
// CCrc32Register: the value every CRC-32 variant keeps; the variants differ
// only in how Update feeds it. The value of no data is 0, so a fresh object
// stands for the empty input.
#pragma once

#include "archive/Checksum.h"

class CCrc32Register : public IChecksum {
public:
    void Reset() override { value_ = 0; }
    std::uint32_t GetValue() const { return value_; }
    // Continues from a stored value.
    void SetValue(std::uint32_t value) { value_ = value; }

protected:
    std::uint32_t value_ = 0;
};

class CCrc32 : public CCrc32Register {
public:
    // A null data pointer resets the value to 0, whatever the length.
    std::uint32_t Update(const void* data, std::size_t length) override;
};
