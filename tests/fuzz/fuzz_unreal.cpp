// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Fuzz target: a package from arbitrary bytes. Opening it, reading its
// three tables, every export's properties, its dependency packages, its
// textures (each texture export decoded) and its level information may fail
// only with a CError.
#include <cstddef>
#include <cstdint>

#include "unreal/ReaderFixtures.h"
#include "unreal/UnLevelInfo.h"
#include "unreal/UnTexture.h"

namespace {

void DecodePictures(CUnUtils& package) {
    const CUnExportTable& exports = package.GetExportTable();
    const dword_t texture = package.GetNameTable().FindName("texture");
    for (dword_t i = 0; i < exports.GetCount(); ++i) {
        const CUnExport entry = exports.GetExport(i);
        if (static_cast<dword_t>(package.GetExportClassName(entry)) != texture) continue;
        try {
            package.GetFile().Seek(static_cast<dword_t>(entry.GetSerialOffset()));
            const CUnTexture decoded(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                                     package.GetImportTable());
        } catch (const CError&) {
        }
    }
    try {
        const CUnLevelInfo level(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                                 package.GetImportTable());
    } catch (const CError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        CUnUtils package("fuzz", std::span<const byte_t>(data, size));
        readertest::ReadEverything(package);
        DecodePictures(package);
    } catch (const CError&) {
    }
    return 0;
}
