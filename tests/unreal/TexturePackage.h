// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Synthetic texture objects for the texture and level information tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "PackageBuilder.h"
#include "picture/PicturePixel.h"

namespace testsupport {

// The first mipmap as stored after a texture's properties: the mipmap count,
// from version 63 a skipped dword and the data size, the texels, then the
// trailer (width, height and the two bit counts).
inline std::string Mipmap(std::uint16_t version, const std::string& texels, std::uint32_t width,
                          std::uint32_t height, std::uint8_t count = 1,
                          std::optional<std::int32_t> dataSize = {}) {
    std::string out(1, static_cast<char>(count));
    if (version >= 63) {
        out += Le32(0xDEADBEEF);
        out += CompactIndex(dataSize.value_or(static_cast<std::int32_t>(texels.size())));
    }
    return out + texels + Le32(width) + Le32(height) + std::string(2, '\x05');
}

inline std::string Rgba(const std::vector<CPicturePixel>& colours) {
    std::string out;
    for (const auto& c : colours) out += {char(c.red), char(c.green), char(c.blue), char(c.alpha)};
    return out;
}

// A package with the imports a texture package has.
struct TexturePackage {
    explicit TexturePackage(std::uint16_t version = 128) : b(version) {
        engine = b.ImportPackage("Engine");
        textureClass = b.ImportClass("Texture", engine);
        paletteClass = b.ImportClass("Palette", engine);
    }

    // An export of classRef named name holding data.
    std::int32_t Object(std::int32_t classRef, const std::string& name, const std::string& data) {
        return b.Export(ExportSpec::Of(classRef, name, data));
    }

    // A palette object of colours; count overrides the stored colour count.
    std::int32_t Palette(const std::vector<CPicturePixel>& colours, std::optional<std::int32_t> count = {}) {
        return Object(paletteClass, "Pal",
                      PropertyList(b).End() +
                          CompactIndex(count.value_or(static_cast<std::int32_t>(colours.size()))) +
                          Rgba(colours));
    }

    // A texture object: the properties that props adds, then mipmap.
    template <class F>
    std::int32_t Texture(F&& props, const std::string& mipmap, const std::string& name = "Tex") {
        PropertyList list(b);
        props(list);
        return Object(textureClass, name, list.End() + mipmap);
    }

    PackageBuilder b;
    std::int32_t engine = 0;
    std::int32_t textureClass = 0;
    std::int32_t paletteClass = 0;
};

}  // namespace testsupport
