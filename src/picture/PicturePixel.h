// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CPicturePixel: one RGBA pixel, straight (not premultiplied) alpha.
#pragma once

#include <cstdint>

class CPicturePixel {
public:
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;  // 255 is opaque

    constexpr CPicturePixel() = default;
    constexpr CPicturePixel(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
        : red(r), green(g), blue(b), alpha(a) {}

    // Sets red, green and blue from a 5:6:5 value by shifting (the low bits
    // stay 0, so 0xFFFF gives 248, 252, 248); alpha is left as it is.
    constexpr void SetRGB565(std::uint16_t c) {
        red = static_cast<std::uint8_t>(((c >> 11) & 31) << 3);
        green = static_cast<std::uint8_t>(((c >> 5) & 63) << 2);
        blue = static_cast<std::uint8_t>((c & 31) << 3);
    }

    friend constexpr bool operator==(const CPicturePixel&, const CPicturePixel&) = default;
};
