// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CPicture: a picture, holding one pixel map of its own.
#pragma once

#include "picture/PicturePixmap.h"

class CPicture {
public:
    CPicture() = default;

    // The picture becomes a copy of pixmap.
    CPicture& operator=(const CPicturePixmap& pixmap) {
        pixmap_ = pixmap;
        return *this;
    }

    const CPicturePixmap& GetPixmap() const { return pixmap_; }
    CPicturePixmap& GetPixmap() { return pixmap_; }

private:
    CPicturePixmap pixmap_;
};
