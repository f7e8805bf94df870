// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Small helpers of the package reader tests.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "foundation/Error.h"
#include "unreal/UnFile.h"
#include "unreal/UnProperty.h"
#include "unreal/UnUtils.h"

namespace readertest {

inline std::span<const byte_t> Span(const std::string& bytes) {
    return {reinterpret_cast<const byte_t*>(bytes.data()), bytes.size()};
}

// A package read from memory under the name "pkg".
inline std::unique_ptr<CUnFile> Open(const std::string& bytes) {
    return std::make_unique<CUnFile>("pkg", Span(bytes));
}

// Positions the package's file at the data of the export whose object
// reference (index + 1) is given.
inline void SeekToExport(CUnUtils& package, std::int32_t reference) {
    package.GetFile().Seek(static_cast<dword_t>(
        package.GetExportTable().GetExport(static_cast<dword_t>(reference - 1)).GetSerialOffset()));
}

// The message of the CError that body throws, or "(no error)".
template <class F>
std::string ErrorOf(F&& body) {
    try {
        body();
    } catch (const CError& e) {
        return e.GetMessage();
    }
    return "(no error)";
}

// Reads the property list of an export up to its "None"; returns how many
// properties it held. Stops after maxProperties.
inline std::size_t ReadProperties(CUnUtils& package, const CUnExport& entry, std::size_t maxProperties = 4096) {
    CUnFile& file = package.GetFile();
    file.Seek(static_cast<dword_t>(entry.GetSerialOffset()));
    for (std::size_t n = 0; n < maxProperties; ++n) {
        CUnProperty p(file, package.GetNameTable(), package.GetImportTable(), package.GetExportTable());
        if (p.IsNone(package.GetNameTable())) return n;
    }
    return maxProperties;
}

// Everything a user of the reader asks of a package: every export's
// properties (a failing list ends that export), the dependency packages,
// the textures, and seeking to each of them. Only CErrors may escape.
inline void ReadEverything(CUnUtils& package) {
    const CUnExportTable& exports = package.GetExportTable();
    for (dword_t i = 0; i < exports.GetCount(); ++i) {
        try {
            ReadProperties(package, exports.GetExport(i), 64);
        } catch (const CError&) {
        }
    }
    package.GetPackages();
    for (const unr_actor_s& texture : package.GetActors("Texture")) package.Seek(texture.name);
}

}  // namespace readertest
