// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// IChecksum: a running 32-bit checksum that can be fed in pieces.
#pragma once

#include <cstddef>
#include <cstdint>

class IChecksum {
public:
    virtual ~IChecksum() = default;
    // Continues the checksum over length bytes and returns the new value.
    virtual std::uint32_t Update(const void* data, std::size_t length) = 0;
    virtual void Reset() = 0;
};
