// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "unreal/UnMaterialSequence.h"

#include <string_view>

#include "unreal/UnExportTable.h"
#include "unreal/UnImportTable.h"
#include "unreal/UnNameTable.h"
#include "unreal/UnProperty.h"

CUnMaterialSequence::CUnMaterialSequence(CUnFile& file, const CUnNameTable& names,
                                         const CUnExportTable& exports, const CUnImportTable& imports) {
    UnWrapped("CUnMaterialSequence::CUnMaterialSequence", [&] {
        const dword_t sequenceItems = names.FindName("sequenceitems");
        for (;;) {
            CUnProperty property(file, names, imports, exports);
            if (static_cast<dword_t>(property.GetNameIndex()) == sequenceItems) {
                SetMyItems(property, file, names, exports, imports);
                return;
            }
            if (property.IsNone(names)) return;
        }
    });
}

void CUnMaterialSequence::SetMyItems(const CUnProperty& array, CUnFile& file, const CUnNameTable& names,
                                     const CUnExportTable& exports, const CUnImportTable& imports) {
    UnWrapped("CUnMaterialSequence::SetMyItems", [&] {
        CUnProperty count = array;
        const dword_t elements = count.FetchDword();
        const dword_t material = names.FindName("material");
        const dword_t time = names.FindName("time");
        const dword_t action = names.FindName("action");
        // Every element takes bytes of the file, so a false count ends
        // where the data runs out; nothing is reserved for it.
        for (dword_t i = 0; i < elements; ++i) {
            material_sequence_s item;
            for (;;) {
                CUnProperty property(file, names, imports, exports);
                if (property.IsNone(names)) break;
                const dword_t name = static_cast<dword_t>(property.GetNameIndex());
                if (name == material)
                    item.material = static_cast<std::int32_t>(property.FetchDword());
                else if (name == time)
                    item.time = property.FetchFloat();
                else if (name == action)
                    item.action = property.FetchByte();
            }
            items_.push_back(item);
        }
    });
}
