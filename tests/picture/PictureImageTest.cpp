// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/Error.h"
#include "picture/qt/PictureImage.h"

namespace {

CPicturePixmap Sample() {
    // Transparent and half-transparent pixels keep their colour: straight alpha.
    CPicturePixmap map;
    map.SetSize(3, 2);
    const CPicturePixel raw[6] = {{255, 0, 0, 255}, {10, 20, 30, 0}, {200, 100, 50, 128},
                                  {0, 0, 0, 255},   {1, 2, 3, 4},    {255, 255, 255, 255}};
    map.Fill(raw);
    return map;
}

void ExpectSamePixels(const CPicturePixmap& a, const CPicturePixmap& b) {
    ASSERT_EQ(a.GetWidth(), b.GetWidth());
    ASSERT_EQ(a.GetHeight(), b.GetHeight());
    for (std::uint32_t y = 0; y < a.GetHeight(); ++y)
        for (std::uint32_t x = 0; x < a.GetWidth(); ++x)
            EXPECT_EQ(a.FetchPixel(x, y), b.FetchPixel(x, y)) << x << "," << y;
}

TEST(PictureImage, ConvertsPixelsUnchanged) {
    const CPicturePixmap map = Sample();
    const QImage image = PixmapToImage(map);
    ASSERT_EQ(image.width(), 3);
    EXPECT_EQ(image.pixel(1, 0), qRgba(10, 20, 30, 0));
    EXPECT_EQ(image.pixel(2, 0), qRgba(200, 100, 50, 128));
    ExpectSamePixels(ImageToPixmap(image), map);

    EXPECT_TRUE(PixmapToImage(CPicturePixmap()).isNull());
    EXPECT_TRUE(ImageToPixmap(QImage()).IsEmpty());
}

TEST(PictureImage, PngFilesKeepEveryByte) {
    testsupport::TempDir dir;
    const std::string path = (dir / "sample.png").string();
    SavePixmap(Sample(), path, "png");
    ExpectSamePixels(LoadPixmap(path), Sample());
}

TEST(PictureImage, OtherFormatsKeepTheSize) {
    testsupport::TempDir dir;
    for (const char* format : {"bmp", "jpg"}) {
        const std::string path = (dir / (std::string("sample.") + format)).string();
        SavePixmap(Sample(), path, format);
        const CPicturePixmap back = LoadPixmap(path);
        EXPECT_EQ(back.GetWidth(), 3u) << format;
        EXPECT_EQ(back.GetHeight(), 2u) << format;
    }
}

TEST(PictureImage, FailuresNameThePath) {
    testsupport::TempDir dir;
    const std::string path = (dir / "x.png").string();
    const auto messageOf = [](auto&& action) -> std::string {
        try {
            action();
        } catch (const CError& e) {
            return e.GetMessage();
        }
        return "no error";
    };
    EXPECT_EQ(messageOf([&] { SavePixmap(CPicturePixmap(), path, "png"); }), path + " : The image is empty");
    EXPECT_EQ(messageOf([&] { SavePixmap(Sample(), path, "no-such-format"); }).rfind(path + " : ", 0), 0u);
    EXPECT_EQ(messageOf([&] { LoadPixmap(path); }).rfind(path + " : ", 0), 0u);
    EXPECT_EQ(
        messageOf([&] { SavePixmap(Sample(), (dir / "missing" / "x.png").string(), "png"); }).find(" : "),
        (dir / "missing" / "x.png").string().size());
}

}  // namespace
