// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Decoding of single texels and of 4 by 4 compressed blocks into RGBA pixels.
//
// The block formats are the published S3TC ones (DXT1, DXT3, DXT5), with the
// free points settled this way:
// - 5:6:5 end points expand by shifting (white is 248, 252, 248);
// - interpolated colours and alphas use integer division that drops the
//   remainder;
// - DXT1 takes its three-colour mode when c0 <= c1, with colour 3 black, and
//   every DXT1 texel is opaque;
// - DXT3 and DXT5 colour blocks always use the four-colour mode.
// Texel i of a block lies at (i % 4, i / 4) within the block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "picture/PicturePixmap.h"

using CTexelBlock = std::array<CPicturePixel, 16>;

enum class EDxtFormat { Dxt1, Dxt3, Dxt5 };

// Bytes of one 4 by 4 block: 8 for DXT1, 16 for DXT3 and DXT5.
constexpr std::size_t DxtBlockBytes(EDxtFormat format) {
    return format == EDxtFormat::Dxt1 ? 8 : 16;
}

// Decodes one block of DxtBlockBytes(format) bytes.
CTexelBlock DecodeDxtBlock(EDxtFormat format, const std::uint8_t* block);

// The colour half of a block (8 bytes): sets red, green and blue of each
// texel and leaves alpha alone.
void DecodeDxtColours(const std::uint8_t* colourBlock, bool allowThreeColour, CTexelBlock& texels);

// 32-bit colour texel stored blue, green, red, alpha; opaque unless withAlpha.
CPicturePixel DecodeBgra8(const std::uint8_t* texel, bool withAlpha);

// 16-bit grey texel b0, b1: with alpha, grey b0 and alpha b1; without, the
// little-endian value divided by 256 (that is b1), opaque.
CPicturePixel DecodeGrey16(const std::uint8_t* texel, bool withAlpha);

// The palette colour of index; all zeros when the palette has no such entry.
CPicturePixel LookupPalette(const CPicturePixel_l& palette, std::uint8_t index);
