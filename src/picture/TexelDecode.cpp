// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "picture/TexelDecode.h"

#include "foundation/Text.h"

namespace {

// Turns compressed blocks and single texels into RGBA pixels. For a block, DecodeDxtBlock settles
// alpha first, by a constant or one of the two alpha decoders, and then DecodeDxtColours fills the
// other three channels of the same array. The block decoders build a small table or take the bits
// directly, and read the indices from the lowest bits up, so texel 0 comes first.
std::uint8_t Mix(unsigned a, unsigned wa, unsigned b, unsigned wb, unsigned div) {
    return static_cast<std::uint8_t>((a * wa + b * wb) / div);
}

CPicturePixel MixColour(const CPicturePixel& a, unsigned wa, const CPicturePixel& b, unsigned wb,
                        unsigned div) {
    // The alpha of 0 never reaches a texel, as DecodeDxtColours copies only red, green and blue.
    return CPicturePixel(Mix(a.red, wa, b.red, wb, div), Mix(a.green, wa, b.green, wb, div),
                         Mix(a.blue, wa, b.blue, wb, div), 0);
}

void DecodeDxt3Alpha(const std::uint8_t* block, CTexelBlock& texels) {
    for (int half = 0; half < 2; ++half) {
        std::uint32_t word = LeToHost32(block + 4 * half);
        // Four bits a texel; times 17 spreads 0 to 15 evenly over 0 to 255, so 8 gives 136 and 15
        // gives 255.
        for (int i = 0; i < 8; ++i, word >>= 4)
            texels[8 * half + i].alpha = static_cast<std::uint8_t>((word & 15) * 17);
    }
}

void DecodeDxt5Alpha(const std::uint8_t* block, CTexelBlock& texels) {
    const unsigned a0 = block[0];
    const unsigned a1 = block[1];
    std::uint8_t table[8] = {static_cast<std::uint8_t>(a0), static_cast<std::uint8_t>(a1)};
    if (a0 > a1) {
        // Six steps between the end points: 255 and 0 give 255 * 6 / 7 = 218 for k = 1.
        for (unsigned k = 1; k <= 6; ++k) table[k + 1] = Mix(a0, 7 - k, a1, k, 7);
    } else {
        // Equal end points land here too. Only four steps lie between, which leaves the last two
        // entries for fixed 0 and 255.
        for (unsigned k = 1; k <= 4; ++k) table[k + 1] = Mix(a0, 5 - k, a1, k, 5);
        table[6] = 0;
        table[7] = 255;
    }
    std::uint64_t bits = 0;
    // Sixteen 3-bit indices fill bytes 2 to 7. Going down from byte 7 leaves byte 2 in the lowest
    // bits, where texel 0 is read.
    for (int i = 7; i >= 2; --i) bits = (bits << 8) | block[i];
    for (int i = 0; i < 16; ++i, bits >>= 3) texels[i].alpha = table[bits & 7];
}

}  // namespace

void DecodeDxtColours(const std::uint8_t* colourBlock, bool allowThreeColour, CTexelBlock& texels) {
    const std::uint16_t c0 = LeToHost16(colourBlock);
    const std::uint16_t c1 = LeToHost16(colourBlock + 2);
    CPicturePixel colours[4];
    colours[0].SetRGB565(c0);
    colours[1].SetRGB565(c1);
    // The raw 16-bit values are compared, not the expanded colours, so the order of the end points
    // picks the mode.
    if (allowThreeColour && c0 <= c1) {
        colours[2] = MixColour(colours[0], 1, colours[1], 1, 2);
        colours[3] = CPicturePixel();
    } else {
        colours[2] = MixColour(colours[0], 2, colours[1], 1, 3);
        colours[3] = MixColour(colours[0], 1, colours[1], 2, 3);
    }
    // Two bits a texel, so the 32 bits last for exactly 16 texels.
    std::uint32_t indices = LeToHost32(colourBlock + 4);
    for (auto& texel : texels) {
        const CPicturePixel& c = colours[indices & 3];
        texel.red = c.red;
        texel.green = c.green;
        texel.blue = c.blue;
        indices >>= 2;
    }
}

CTexelBlock DecodeDxtBlock(EDxtFormat format, const std::uint8_t* block) {
    CTexelBlock texels{};
    switch (format) {
        case EDxtFormat::Dxt1:
            for (auto& texel : texels) texel.alpha = 255;
            DecodeDxtColours(block, true, texels);
            break;
        case EDxtFormat::Dxt3:
            DecodeDxt3Alpha(block, texels);
            // The alpha half takes the first 8 bytes, the colour half the next 8.
            DecodeDxtColours(block + 8, false, texels);
            break;
        case EDxtFormat::Dxt5:
            DecodeDxt5Alpha(block, texels);
            DecodeDxtColours(block + 8, false, texels);
            break;
    }
    return texels;
}

CPicturePixel DecodeBgra8(const std::uint8_t* texel, bool withAlpha) {
    return CPicturePixel(texel[2], texel[1], texel[0], withAlpha ? texel[3] : 255);
}

CPicturePixel DecodeGrey16(const std::uint8_t* texel, bool withAlpha) {
    if (withAlpha) return CPicturePixel(texel[0], texel[0], texel[0], texel[1]);
    const std::uint8_t grey = static_cast<std::uint8_t>(LeToHost16(texel) / 256);
    return CPicturePixel(grey, grey, grey, 255);
}

CPicturePixel LookupPalette(const CPicturePixel_l& palette, std::uint8_t index) {
    // A palette may hold fewer than the 256 entries a byte can ask for.
    return index < palette.size() ? palette[index] : CPicturePixel();
}
