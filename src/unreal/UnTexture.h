// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CUnTexture: one texture object of a package, decoded into RGBA pixels.
//
// Reads the texture's properties and its first (largest) mipmap from the
// object's data and decodes palette, DXT1, DXT3, DXT5, 32-bit colour and
// 16-bit grey texels. Every failure is a CError naming the steps it passed.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "picture/PicturePixmap.h"
#include "picture/TexelDecode.h"
#include "unreal/UnFile.h"

class CUnNameTable;
class CUnExportTable;
class CUnImportTable;

class CUnTexture {
public:
    // Largest mipmap data accepted, in bytes.
    static constexpr std::uint64_t kMaxDataSize = 4u * 1024 * 1024;

    // Texture format codes as stored in the "format" property.
    enum EFormat : std::uint8_t {
        kFormatP8 = 0,
        kFormatDXT1 = 3,
        kFormatRGBA8 = 5,
        kFormatDXT3 = 7,
        kFormatDXT5 = 8,
        kFormatG16 = 10,
        // Packages up to version 69 number DXT3 and DXT5 one lower.
        kFormatOldDXT3 = 6,
        kFormatOldDXT5 = 7,
    };

    // Decodes the texture whose data starts at the file's current position.
    CUnTexture(CUnFile& file, const CUnNameTable& names, const CUnExportTable& exports,
               const CUnImportTable& imports);

    const CPicturePixmap& GetPixmap() const { return pixmap_; }
    dword_t GetUSize() const { return usize_; }
    dword_t GetVSize() const { return vsize_; }
    dword_t GetUClamp() const { return uclamp_; }
    dword_t GetVClamp() const { return vclamp_; }
    // How the texels were stored: "P8", "DXT1", "DXT3", "DXT5", "RGBA8" or "G16".
    const char* GetFormatName() const { return formatName_; }

private:
    struct Header {
        std::uint8_t format = 0;
        std::int32_t palette = 0;
        bool alpha = false;
        std::uint64_t dataSize = 0;
        std::uint64_t dataPos = 0;
    };

    void ReadImageData(CUnFile& file, const CUnNameTable& names, const CUnExportTable& exports,
                       const CUnImportTable& imports);
    // Reads the mipmap size stored after the data; leaves the file at the data.
    void ReadTrailer(CUnFile& file, const Header& header, dword_t& width, dword_t& height);
    // Whether the data holds one byte for each texel of the mipmap size in
    // the trailer. Textures of code 3 that name a palette but hold DXT1
    // blocks (half a byte per texel) are read as DXT1.
    bool HoldsPaletteTexels(CUnFile& file, const Header& header);
    void ReadImageP8(CUnFile& file, const CUnNameTable& names, const CUnExportTable& exports,
                     const CUnImportTable& imports, const Header& header);
    void ReadImageDXT(CUnFile& file, const Header& header, EDxtFormat format);
    void ReadImageRGBA(CUnFile& file, const Header& header);
    void ReadImageGRAY(CUnFile& file, const Header& header);
    // Reads the trailer's size, checks it against the data size and reads
    // the texel data; returns the data, leaving the size in width/height.
    std::vector<byte_t> ReadTrailerImage(CUnFile& file, const Header& header, unsigned bytesPerTexel,
                                         dword_t& width, dword_t& height);
    // Makes the pixel map width by height from texels, bytesPerTexel each.
    template <class Decode>
    void StoreTexels(const std::vector<byte_t>& texels, dword_t width, dword_t height, unsigned bytesPerTexel,
                     Decode decode);
    void DecompressDXT(const std::vector<byte_t>& blocks, EDxtFormat format);
    void PutTexel(dword_t x0, dword_t y0, const CTexelBlock& texels);

    CPicturePixmap pixmap_;
    dword_t usize_ = 0;
    dword_t vsize_ = 0;
    dword_t uclamp_ = 0;
    dword_t vclamp_ = 0;
    const char* formatName_ = "";
};
