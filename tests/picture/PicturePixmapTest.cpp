// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include "picture/Picture.h"
#include "picture/PicturePixmap.h"

namespace {

const CPicturePixel kRed(255, 0, 0, 255);

TEST(PicturePixmap, StoresAndFetchesOnlyInsideTheMap) {
    CPicturePixmap map;
    map.SetSize(4, 3);
    map.StorePixel(3, 2, kRed);
    EXPECT_EQ(map.FetchPixel(3, 2), kRed);
    EXPECT_EQ(map.GetPixels()[2 * 4 + 3], kRed);  // row-major

    struct Case {
        std::uint32_t x, y;
    };
    for (Case c : {Case{4, 0}, Case{0, 3}, Case{0xFFFFFFFF, 0}, Case{0, 0xFFFFFFFF}}) {
        map.StorePixel(c.x, c.y, kRed);
        EXPECT_EQ(map.FetchPixel(c.x, c.y), CPicturePixel()) << c.x << "," << c.y;
    }
    int coloured = 0;
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) coloured += map.FetchPixel(x, y) == kRed;
    EXPECT_EQ(coloured, 1);

    CPicturePixmap empty;
    empty.StorePixel(0, 0, kRed);
    EXPECT_EQ(empty.FetchPixel(0, 0), CPicturePixel());
    EXPECT_EQ(empty.GetPixels(), nullptr);
}

TEST(PicturePixmap, ResizingClearsAndCopiesAreIndependent) {
    CPicturePixmap map;
    map.SetSize(2, 2);
    const CPicturePixel raw[4] = {kRed, {1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    map.Fill(raw);
    EXPECT_EQ(map.FetchPixel(1, 1), CPicturePixel(9, 10, 11, 12));

    CPicturePixmap copy(map);
    map.SetSize(3, 1);
    EXPECT_EQ(map.GetWidth(), 3u);
    EXPECT_EQ(map.FetchPixel(0, 0), CPicturePixel());
    EXPECT_EQ(copy.FetchPixel(0, 0), kRed);
    EXPECT_EQ(copy.FetchPixel(0, 1), CPicturePixel(5, 6, 7, 8));

    map.SetSize(0, 5);
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetWidth(), 0u);
    EXPECT_EQ(map.GetHeight(), 0u);
}

TEST(Picture, TakesACopyOfAPixmap) {
    CPicturePixmap map;
    map.SetSize(1, 1);
    map.StorePixel(0, 0, kRed);
    CPicture picture;
    picture = map;
    map.StorePixel(0, 0, CPicturePixel());
    EXPECT_EQ(picture.GetPixmap().FetchPixel(0, 0), kRed);

    picture = CPicturePixmap();
    EXPECT_TRUE(picture.GetPixmap().IsEmpty());
}

TEST(PicturePixel, ExpandsRgb565ByShiftingAndKeepsAlpha) {
    CPicturePixel p(0, 0, 0, 77);
    p.SetRGB565(0xFFFF);
    EXPECT_EQ(p, CPicturePixel(248, 252, 248, 77));
    p.SetRGB565(0x0841);  // r=1, g=2, b=1
    EXPECT_EQ(p, CPicturePixel(8, 8, 8, 77));
}

}  // namespace
