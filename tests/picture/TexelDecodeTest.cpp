// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include <vector>

#include "picture/TexelDecode.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// End points c0, c1; texel i takes colour index i % 4.
Bytes ColourBlock(std::uint16_t c0, std::uint16_t c1) {
    return {std::uint8_t(c0),
            std::uint8_t(c0 >> 8),
            std::uint8_t(c1),
            std::uint8_t(c1 >> 8),
            0xE4,
            0xE4,
            0xE4,
            0xE4};
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct ColourCase {
    const char* name;
    EDxtFormat format;
    std::uint16_t c0, c1;
    CPicturePixel expected[4];  // the texels of colour index 0..3
};

TEST(TexelDecode, DxtColourModes) {
    const Bytes opaqueAlpha(8, 0xFF);  // DXT3 nibbles 15, DXT5 a0 = a1 = 255 with index 0
    const ColourCase cases[] = {
        {"dxt1 four colours",
         EDxtFormat::Dxt1,
         0xFFFF,
         0x0000,
         {{248, 252, 248, 255}, {0, 0, 0, 255}, {165, 168, 165, 255}, {82, 84, 82, 255}}},
        {"dxt1 equal ends",
         EDxtFormat::Dxt1,
         0x7BEF,
         0x7BEF,
         {{120, 124, 120, 255}, {120, 124, 120, 255}, {120, 124, 120, 255}, {0, 0, 0, 255}}},
        {"dxt1 three colours",
         EDxtFormat::Dxt1,
         0x001F,
         0xF800,
         {{0, 0, 248, 255}, {248, 0, 0, 255}, {124, 0, 124, 255}, {0, 0, 0, 255}}},
        {"dxt3 always four colours",
         EDxtFormat::Dxt3,
         0x001F,
         0xF800,
         {{0, 0, 248, 255}, {248, 0, 0, 255}, {82, 0, 165, 255}, {165, 0, 82, 255}}},
        {"dxt5 always four colours",
         EDxtFormat::Dxt5,
         0x7BEF,
         0x7BEF,
         {{120, 124, 120, 255}, {120, 124, 120, 255}, {120, 124, 120, 255}, {120, 124, 120, 255}}},
    };
    for (const auto& c : cases) {
        const Bytes colours = ColourBlock(c.c0, c.c1);
        Bytes block = c.format == EDxtFormat::Dxt1 ? colours : Concat(opaqueAlpha, colours);
        if (c.format == EDxtFormat::Dxt5) std::fill(block.begin() + 2, block.begin() + 8, 0);
        ASSERT_EQ(block.size(), DxtBlockBytes(c.format));
        const CTexelBlock texels = DecodeDxtBlock(c.format, block.data());
        for (int i = 0; i < 16; ++i) EXPECT_EQ(texels[i], c.expected[i % 4]) << c.name << " texel " << i;
    }
}

TEST(TexelDecode, Dxt3AlphaNibblesLowFirstAcrossTwoWords) {
    const Bytes alpha = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};  // texel i has nibble i
    const CTexelBlock texels = DecodeDxtBlock(EDxtFormat::Dxt3, Concat(alpha, ColourBlock(0, 0)).data());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(texels[i].alpha, i * 17) << "texel " << i;
}

TEST(TexelDecode, Dxt5AlphaTables) {
    struct Case {
        std::uint8_t a0, a1;
        std::uint8_t table[8];
    };
    const Case cases[] = {
        {255, 0, {255, 0, 218, 182, 145, 109, 72, 36}},
        {0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
        {100, 100, {100, 100, 100, 100, 100, 100, 0, 255}},
        {20, 10, {20, 10, 18, 17, 15, 14, 12, 11}},
    };
    for (const auto& c : cases) {
        // 3-bit indices 0..7 for texels 0..7 and again for 8..15, low bits first.
        const Bytes alpha = {c.a0, c.a1, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA};
        const CTexelBlock texels = DecodeDxtBlock(EDxtFormat::Dxt5, Concat(alpha, ColourBlock(0, 0)).data());
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(texels[i].alpha, c.table[i % 8]) << int(c.a0) << "/" << int(c.a1) << " texel " << i;
    }
}

TEST(TexelDecode, UncompressedTexels) {
    const std::uint8_t bgra[4] = {10, 20, 30, 40};
    EXPECT_EQ(DecodeBgra8(bgra, true), CPicturePixel(30, 20, 10, 40));
    EXPECT_EQ(DecodeBgra8(bgra, false), CPicturePixel(30, 20, 10, 255));

    const std::uint8_t grey[2] = {0x34, 0x12};
    EXPECT_EQ(DecodeGrey16(grey, false), CPicturePixel(0x12, 0x12, 0x12, 255));
    EXPECT_EQ(DecodeGrey16(grey, true), CPicturePixel(0x34, 0x34, 0x34, 0x12));

    const CPicturePixel_l palette = {{1, 2, 3, 4}, {5, 6, 7, 0}};
    EXPECT_EQ(LookupPalette(palette, 1), CPicturePixel(5, 6, 7, 0));
    EXPECT_EQ(LookupPalette(palette, 2), CPicturePixel());
    EXPECT_EQ(LookupPalette({}, 0), CPicturePixel());
}

}  // namespace
