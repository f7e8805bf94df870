// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CUmodCrc32: the CRC-32 that UMOD installers check: polynomial 0x04C11DB7
// processed most significant bit first (not reflected), initial value and
// final XOR 0xFFFFFFFF. Check value of "123456789": 0xFC891918.
#pragma once

#include "archive/Crc32.h"

class CUmodCrc32 : public CCrc32Register {
public:
    // A null data pointer resets the value to 0, whatever the length.
    std::uint32_t Update(const void* data, std::size_t length) override;
};
