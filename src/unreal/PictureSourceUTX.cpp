// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "unreal/PictureSourceUTX.h"

void CPictureSourceUTX::WritePixmap(const CPicturePixmap&) {
    throw CError("Can't write UTX files");
}
