// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "unreal/UnExportTable.h"

// Reads the export table entry by entry, where each entry must consume exactly its stored bytes
// because the next one starts right behind it.
CUnExport::CUnExport(CUnFile& file) {
    UnWrapped("CUnExport::CUnExport", [&] {
        class_ = file.ReadIndex();
        super_ = file.ReadIndex();
        package_ = static_cast<std::int32_t>(file.ReadDword());
        objectName_ = file.ReadIndex();
        flags_.Set(file.ReadDword());
        serialSize_ = file.ReadIndex();
        // Reading an offset for an entry without data would shift every later entry.
        if (serialSize_ != 0) serialOffset_ = file.ReadIndex();
    });
}

CUnExportTable::CUnExportTable(CUnFile& file) {
    UnWrapped("CUnExportTable::CUnExportTable", [&] {
        exports_ = UnReadTable<CUnExport>(file, file.GetExportCount(), file.GetExportOffset());
    });
}
