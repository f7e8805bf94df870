// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CPictureSourceUTX: a decoded texture as a picture source (read only).
#pragma once

#include "picture/PictureSource.h"
#include "unreal/UnTexture.h"

class CPictureSourceUTX : public CPictureSource {
public:
    // The texture is read, not owned; it must outlive the source.
    explicit CPictureSourceUTX(const CUnTexture& texture) : texture_(&texture) {}

    CPicturePixmap ReadPixmap() override { return texture_->GetPixmap(); }
    // Textures in packages are never written: always fails.
    void WritePixmap(const CPicturePixmap& pixmap) override;

private:
    const CUnTexture* texture_;
};
