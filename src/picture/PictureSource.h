// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CPictureSource: something that hands out a picture as a pixel map.
#pragma once

#include "picture/PicturePixmap.h"

class CPictureSource {
public:
    virtual ~CPictureSource() = default;
    // The source's picture, as a copy the caller owns.
    virtual CPicturePixmap ReadPixmap() = 0;
    // Stores a picture in the source; sources that cannot be written throw CError.
    virtual void WritePixmap(const CPicturePixmap& pixmap) = 0;

protected:
    CPictureSource() = default;
    CPictureSource(const CPictureSource&) = default;
    CPictureSource& operator=(const CPictureSource&) = default;
};
