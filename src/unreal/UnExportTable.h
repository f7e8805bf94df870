// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CUnExport and CUnExportTable: the objects a package contains, with the
// position of their data, read whole.
#pragma once

#include <cstdint>
#include <vector>

#include "unreal/UnFile.h"
#include "unreal/UnObjectFlags.h"

class CUnExport {
public:
    // Four 1-byte indices and two dwords.
    static constexpr std::size_t kMinStoredSize = 12;

    CUnExport() = default;
    // Reads one entry at the file's position; the serial offset is stored
    // only when the serial size is not 0.
    explicit CUnExport(CUnFile& file);

    std::int32_t GetClass() const { return class_; }          // object reference
    std::int32_t GetSuper() const { return super_; }          // object reference
    std::int32_t GetPackage() const { return package_; }      // object reference
    std::int32_t GetObjectName() const { return objectName_; }  // name index
    const CUnObjectFlags& GetFlags() const { return flags_; }
    std::int32_t GetSerialSize() const { return serialSize_; }
    std::int32_t GetSerialOffset() const { return serialOffset_; }

private:
    std::int32_t class_ = 0;
    std::int32_t super_ = 0;
    std::int32_t package_ = 0;
    std::int32_t objectName_ = 0;
    CUnObjectFlags flags_;
    std::int32_t serialSize_ = 0;
    std::int32_t serialOffset_ = 0;
};
using CUnExport_l = std::vector<CUnExport>;

class CUnExportTable {
public:
    explicit CUnExportTable(CUnFile& file);

    dword_t GetCount() const { return static_cast<dword_t>(exports_.size()); }
    // A copy of the entry, or an empty entry when index is out of range.
    CUnExport GetExport(dword_t index) const { return index < exports_.size() ? exports_[index] : CUnExport(); }

private:
    CUnExport_l exports_;
};
