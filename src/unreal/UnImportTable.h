// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CUnImport and CUnImportTable: the objects a package uses from other
// packages, read whole.
#pragma once

#include <cstdint>
#include <vector>

#include "unreal/UnFile.h"

class CUnImport {
public:
    // Three 1-byte indices and a dword.
    static constexpr std::size_t kMinStoredSize = 7;

    CUnImport() = default;
    // Reads one entry at the file's position.
    explicit CUnImport(CUnFile& file);

    std::int32_t GetClassPackage() const { return classPackage_; }  // name index
    std::int32_t GetClassName() const { return className_; }        // name index
    std::int32_t GetPackage() const { return package_; }            // object reference
    std::int32_t GetObjectName() const { return objectName_; }      // name index

private:
    std::int32_t classPackage_ = 0;
    std::int32_t className_ = 0;
    std::int32_t package_ = 0;
    std::int32_t objectName_ = 0;
};
using CUnImport_l = std::vector<CUnImport>;

class CUnImportTable {
public:
    explicit CUnImportTable(CUnFile& file);

    dword_t GetCount() const { return static_cast<dword_t>(imports_.size()); }
    // A copy of the entry, or an empty entry when index is out of range.
    CUnImport GetImport(dword_t index) const { return index < imports_.size() ? imports_[index] : CUnImport(); }

private:
    CUnImport_l imports_;
};
