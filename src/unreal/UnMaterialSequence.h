// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CUnMaterialSequence: the items of a material sequence object (materials
// shown in turn), read from the object's properties.
#pragma once

#include <cstdint>
#include <vector>

#include "unreal/UnFile.h"

class CUnNameTable;
class CUnExportTable;
class CUnImportTable;
class CUnProperty;

struct material_sequence_s {
    std::int32_t material = 0;  // object reference
    float time = 0;
    byte_t action = 0;
};
using material_sequence_tl = std::vector<material_sequence_s>;

class CUnMaterialSequence {
public:
    // Reads the sequence whose data starts at the file's current position.
    CUnMaterialSequence(CUnFile& file, const CUnNameTable& names, const CUnExportTable& exports,
                        const CUnImportTable& imports);

    const material_sequence_tl& GetItems() const { return items_; }

private:
    // Reads the elements of the "sequenceitems" array that follow it.
    void SetMyItems(const CUnProperty& array, CUnFile& file, const CUnNameTable& names,
                    const CUnExportTable& exports, const CUnImportTable& imports);

    material_sequence_tl items_;
};
