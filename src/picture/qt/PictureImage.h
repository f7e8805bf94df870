// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Conversions between CPicturePixmap and QImage, and picture files.
//
// Images are 8-bit RGBA with straight alpha; pixels are copied unchanged
// (no premultiplication, no colour conversion).
#pragma once

#include <QImage>
#include <string>

#include "picture/PicturePixmap.h"

// A QImage of the pixel map's size and pixels; a null image for an empty map.
QImage PixmapToImage(const CPicturePixmap& pixmap);

// A pixel map of the image's size and pixels; empty for a null image.
CPicturePixmap ImageToPixmap(const QImage& image);

// Writes the image as a picture file in format ("png", "bmp", "jpg" and
// whatever else Qt can write). The picture goes to a new file beside path
// that replaces whatever was at path only once complete, so a failed write
// leaves an older picture as it was. The path is taken as bytes, whatever
// their encoding. Throws CError(path, reason) on failure, including for a
// null image.
void SaveImage(const QImage& image, const std::string& path, const std::string& format);
// The same for a pixel map.
void SavePixmap(const CPicturePixmap& pixmap, const std::string& path, const std::string& format);

// Reads a picture file. Throws CError(path, reason) when it cannot be read.
CPicturePixmap LoadPixmap(const std::string& path);
