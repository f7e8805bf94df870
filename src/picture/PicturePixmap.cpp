// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "picture/PicturePixmap.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "foundation/Error.h"

// Keeps the pixel vector and the two sizes in step, so that testing x and y against the sizes is
// enough to keep stores and fetches inside the vector.
void CPicturePixmap::MakeEmpty() {
    width_ = 0;
    height_ = 0;
    // The swap hands the old memory to a temporary that frees it; clear() would keep the capacity.
    CPicturePixel_l().swap(pixels_);
}

void CPicturePixmap::SetSize(std::uint32_t width, std::uint32_t height) {
    MakeEmpty();
    // Multiplied in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass for an empty map.
    const std::uint64_t count = std::uint64_t{width} * height;
    if (count == 0) return;
    try {
        pixels_.assign(static_cast<std::size_t>(count), CPicturePixel());
    } catch (const std::bad_alloc&) {
        throw CError("Out of memory");
    } catch (const std::length_error&) {
        throw CError("Out of memory");
    }
    // Set only once the pixels exist, so a failed allocation leaves a 0 by 0 map.
    width_ = width;
    height_ = height;
}

void CPicturePixmap::Fill(const CPicturePixel* pixels) {
    if (pixels != nullptr) std::copy_n(pixels, pixels_.size(), pixels_.begin());
}

void CPicturePixmap::StorePixel(std::uint32_t x, std::uint32_t y, const CPicturePixel& pixel) {
    if (x < width_ && y < height_) pixels_[std::size_t{y} * width_ + x] = pixel;
}

CPicturePixel CPicturePixmap::FetchPixel(std::uint32_t x, std::uint32_t y) const {
    if (x < width_ && y < height_) return pixels_[std::size_t{y} * width_ + x];
    return CPicturePixel();
}
