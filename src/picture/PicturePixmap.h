// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CPicturePixmap: a row-major map of RGBA pixels.
//
// Pixel (x, y) is element y * width + x. An empty map is 0 by 0 and holds no
// pixels. Stores outside the map are dropped and fetches there give a pixel
// of all zeros, so decoders may write whole blocks past a ragged edge.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/PicturePixel.h"

using CPicturePixel_l = std::vector<CPicturePixel>;

class CPicturePixmap {
public:
    CPicturePixmap() = default;

    // Empties the map: 0 by 0, no pixels.
    void MakeEmpty();
    // Drops the old pixels and makes width * height pixels of all zeros.
    // Throws CError("Out of memory") when the pixels cannot be allocated.
    void SetSize(std::uint32_t width, std::uint32_t height);
    // Copies width * height pixels from pixels (the map keeps its size).
    void Fill(const CPicturePixel* pixels);

    void StorePixel(std::uint32_t x, std::uint32_t y, const CPicturePixel& pixel);
    CPicturePixel FetchPixel(std::uint32_t x, std::uint32_t y) const;

    std::uint32_t GetWidth() const { return width_; }
    std::uint32_t GetHeight() const { return height_; }
    bool IsEmpty() const { return pixels_.empty(); }
    // The pixels row by row; nullptr for an empty map.
    const CPicturePixel* GetPixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }

private:
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    CPicturePixel_l pixels_;
};
