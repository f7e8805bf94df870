// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/Crc32.h"

#include <zlib.h>

#include <algorithm>

std::uint32_t CCrc32::Update(const void* data, std::size_t length) {
    if (!data) return value_ = 0;
    const auto* p = static_cast<const Bytef*>(data);
    // zlib takes lengths of an unsigned int.
    for (std::size_t piece; length > 0; p += piece, length -= piece) {
        piece = std::min<std::size_t>(length, 1u << 30);
        value_ = static_cast<std::uint32_t>(crc32(value_, p, static_cast<uInt>(piece)));
    }
    return value_;
}
