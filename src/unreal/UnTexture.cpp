// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "unreal/UnTexture.h"

#include <algorithm>
#include <limits>

#include "unreal/UnExportTable.h"
#include "unreal/UnImportTable.h"
#include "unreal/UnNameTable.h"
#include "unreal/UnProperty.h"

namespace {

// Name indices of the texture properties the decoder acts on.
struct TextureNames {
    explicit TextureNames(const CUnNameTable& names)
        : format(names.FindName("format")),
          compFormat(names.FindName("compformat")),
          palette(names.FindName("palette")),
          usize(names.FindName("usize")),
          vsize(names.FindName("vsize")),
          uclamp(names.FindName("uclamp")),
          vclamp(names.FindName("vclamp")),
          alphaTexture(names.FindName("balphatexture")) {}
    dword_t format, compFormat, palette, usize, vsize, uclamp, vclamp, alphaTexture;
};

// Files never reach 4 GiB; a position beyond stays beyond.
dword_t ClampOffset(std::uint64_t offset) {
    return static_cast<dword_t>(std::min<std::uint64_t>(offset, std::numeric_limits<dword_t>::max()));
}

}  // namespace

template <class Decode>
void CUnTexture::StoreTexels(const std::vector<byte_t>& texels, dword_t width, dword_t height,
                             unsigned bytesPerTexel, Decode decode) {
    pixmap_.SetSize(width, height);
    const byte_t* texel = texels.data();
    for (dword_t y = 0; y < height; ++y)
        for (dword_t x = 0; x < width; ++x, texel += bytesPerTexel) pixmap_.StorePixel(x, y, decode(texel));
}

CUnTexture::CUnTexture(CUnFile& file, const CUnNameTable& names, const CUnExportTable& exports,
                       const CUnImportTable& imports) {
    UnWrappedAll("CUnTexture::CUnTexture", [&] { ReadImageData(file, names, exports, imports); });
}

void CUnTexture::ReadImageData(CUnFile& file, const CUnNameTable& names, const CUnExportTable& exports,
                               const CUnImportTable& imports) {
    UnWrappedAll("CUnTexture::ReadImageData", [&] {
        const TextureNames id(names);
        Header header;
        std::uint8_t compFormat = 0;
        for (;;) {
            CUnProperty property(file, names, imports, exports);
            if (property.IsNone(names)) break;
            const dword_t name = static_cast<dword_t>(property.GetNameIndex());
            if (name == id.format)
                header.format = property.FetchByte();
            else if (name == id.compFormat)
                compFormat = property.FetchByte();
            else if (name == id.palette)
                header.palette = static_cast<std::int32_t>(property.FetchDword());
            else if (name == id.usize)
                usize_ = property.FetchWord();
            else if (name == id.vsize)
                vsize_ = property.FetchWord();
            else if (name == id.uclamp)
                uclamp_ = property.FetchWord();
            else if (name == id.vclamp)
                vclamp_ = property.FetchWord();
            else if (name == id.alphaTexture)
                header.alpha = property.FetchByte() != 0;
        }
        if (header.format == 0) header.format = compFormat;

        // The first mipmap: a skip offset (from version 63), the data size,
        // the texel data, then the mipmap's width and height.
        const byte_t mipmapCount = file.ReadByte();
        if (file.GetVersion() >= 63) {
            file.ReadDword();
            // A negative size reads as a huge one and is refused below.
            header.dataSize = static_cast<dword_t>(file.ReadIndex());
        }
        if (mipmapCount == 0 || header.dataSize == 0) throw CError("The image is empty");
        if (header.dataSize > kMaxDataSize) throw CError("Possibly invalid data or too big image");
        header.dataPos = file.Tell();

        const bool firstGeneration = file.GetVersion() <= 69;
        switch (header.format) {
            case kFormatP8:
                ReadImageP8(file, names, exports, imports, header);
                return;
            case kFormatDXT1:
                if (header.palette != 0 && HoldsPaletteTexels(file, header))
                    ReadImageP8(file, names, exports, imports, header);
                else
                    ReadImageDXT(file, header, EDxtFormat::Dxt1);
                return;
            case kFormatRGBA8:
                ReadImageRGBA(file, header);
                return;
            case kFormatOldDXT3:
                if (!firstGeneration) break;
                ReadImageDXT(file, header, EDxtFormat::Dxt3);
                return;
            case kFormatDXT3:  // kFormatOldDXT5
                ReadImageDXT(file, header, firstGeneration ? EDxtFormat::Dxt5 : EDxtFormat::Dxt3);
                return;
            case kFormatDXT5:
                if (firstGeneration) break;
                ReadImageDXT(file, header, EDxtFormat::Dxt5);
                return;
            case kFormatG16:
                if (firstGeneration) break;
                ReadImageGRAY(file, header);
                return;
            default:
                break;
        }
        throw CError("Unsupported image format");
    });
}

void CUnTexture::ReadTrailer(CUnFile& file, const Header& header, dword_t& width, dword_t& height) {
    file.Seek(ClampOffset(header.dataPos + header.dataSize));
    width = file.ReadDword();
    height = file.ReadDword();
    file.Seek(ClampOffset(header.dataPos));
}

bool CUnTexture::HoldsPaletteTexels(CUnFile& file, const Header& header) {
    dword_t width = 0, height = 0;
    ReadTrailer(file, header, width, height);
    return header.dataSize >= std::uint64_t{width} * height;
}

std::vector<byte_t> CUnTexture::ReadTrailerImage(CUnFile& file, const Header& header, unsigned bytesPerTexel,
                                                 dword_t& width, dword_t& height) {
    ReadTrailer(file, header, width, height);
    // data size < width * height * bytes per texel, without overflow.
    const std::uint64_t texels = header.dataSize / bytesPerTexel;
    if (width != 0 && height != 0 && texels / width < height)
        throw CError("Blocksize and dimensions out of sync");
    // The trailer lies behind the data, so the data is there to be read.
    std::vector<byte_t> data(static_cast<std::size_t>(header.dataSize));
    file.ReadRawData(data.data(), data.size());
    return data;
}

void CUnTexture::ReadImageP8(CUnFile& file, const CUnNameTable& names, const CUnExportTable& exports,
                             const CUnImportTable& imports, const Header& header) {
    UnWrappedAll("CUnTexture::ReadImageP8", [&] {
        dword_t width = 0, height = 0;
        const std::vector<byte_t> texels = ReadTrailerImage(file, header, 1, width, height);

        if (header.palette <= 0 || static_cast<dword_t>(header.palette) > exports.GetCount())
            throw CError("Invalid palette reference");
        file.Seek(static_cast<dword_t>(
            exports.GetExport(static_cast<dword_t>(header.palette - 1)).GetSerialOffset()));
        while (!CUnProperty(file, names, imports, exports).IsNone(names)) {
        }
        const std::int32_t count = file.ReadIndex();
        if (count <= 0 || count > 256) throw CError("Invalid number of colours");
        CPicturePixel_l palette(static_cast<std::size_t>(count));
        for (auto& colour : palette) {
            colour.red = file.ReadByte();
            colour.green = file.ReadByte();
            colour.blue = file.ReadByte();
            colour.alpha = file.ReadByte();
        }

        formatName_ = "P8";
        StoreTexels(texels, width, height, 1, [&](const byte_t* t) { return LookupPalette(palette, *t); });
    });
}

void CUnTexture::ReadImageRGBA(CUnFile& file, const Header& header) {
    UnWrappedAll("CUnTexture::ReadImageRGBA", [&] {
        dword_t width = 0, height = 0;
        const std::vector<byte_t> texels = ReadTrailerImage(file, header, 4, width, height);
        formatName_ = "RGBA8";
        StoreTexels(texels, width, height, 4, [&](const byte_t* t) { return DecodeBgra8(t, header.alpha); });
    });
}

void CUnTexture::ReadImageGRAY(CUnFile& file, const Header& header) {
    UnWrappedAll("CUnTexture::ReadImageGRAY", [&] {
        dword_t width = 0, height = 0;
        const std::vector<byte_t> texels = ReadTrailerImage(file, header, 2, width, height);
        formatName_ = "G16";
        StoreTexels(texels, width, height, 2, [&](const byte_t* t) { return DecodeGrey16(t, header.alpha); });
    });
}

void CUnTexture::ReadImageDXT(CUnFile& file, const Header& header, EDxtFormat format) {
    UnWrappedAll("CUnTexture::ReadImageDXT", [&] {
        // Blocks cover the texture, padded to whole blocks at the edges. The
        // data size in the header is not consulted; the blocks must lie in
        // the file before anything is allocated for them.
        const std::uint64_t blockBytes =
            std::uint64_t{(usize_ + 3) / 4} * ((vsize_ + 3) / 4) * DxtBlockBytes(format);
        if (blockBytes > kMaxDataSize || blockBytes > file.GetRemaining())
            throw CError("Possibly invalid data or too big image");
        file.Seek(ClampOffset(header.dataPos));
        pixmap_.SetSize(usize_, vsize_);
        std::vector<byte_t> blocks(static_cast<std::size_t>(blockBytes));
        file.ReadRawData(blocks.data(), blocks.size());
        const dword_t width = file.ReadDword();
        const dword_t height = file.ReadDword();
        if (width != usize_ || height != vsize_) throw CError("Image read error");
        DecompressDXT(blocks, format);
    });
}

void CUnTexture::DecompressDXT(const std::vector<byte_t>& blocks, EDxtFormat format) {
    const bool dxt1 = format == EDxtFormat::Dxt1, dxt3 = format == EDxtFormat::Dxt3;
    formatName_ = dxt1 ? "DXT1" : dxt3 ? "DXT3" : "DXT5";
    const char* where = dxt1   ? "CUnTexture::DecompressDXT1"
                        : dxt3 ? "CUnTexture::DecompressDXT3"
                               : "CUnTexture::DecompressDXT5";
    UnWrappedAll(where, [&] {
        const dword_t blocksPerRow = (usize_ + 3) / 4;
        const std::size_t size = DxtBlockBytes(format);
        std::size_t at = 0;
        for (dword_t y = 0; y < vsize_; y += 4)
            for (dword_t i = 0; i < blocksPerRow; ++i, at += size)
                PutTexel(4 * i, y, DecodeDxtBlock(format, &blocks[at]));
    });
}

void CUnTexture::PutTexel(dword_t x0, dword_t y0, const CTexelBlock& texels) {
    UnWrappedAll("CUnTexture::PutTexel", [&] {
        for (dword_t i = 0; i < 16; ++i) pixmap_.StorePixel(x0 + i % 4, y0 + i / 4, texels[i]);
    });
}
