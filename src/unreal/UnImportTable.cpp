// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "unreal/UnImportTable.h"

CUnImport::CUnImport(CUnFile& file) {
    UnWrapped("CUnImport::CUnImport", [&] {
        classPackage_ = file.ReadIndex();
        className_ = file.ReadIndex();
        package_ = static_cast<std::int32_t>(file.ReadDword());
        objectName_ = file.ReadIndex();
    });
}

CUnImportTable::CUnImportTable(CUnFile& file) {
    UnWrapped("CUnImportTable::CUnImportTable", [&] {
        imports_ = UnReadTable<CUnImport>(file, file.GetImportCount(), file.GetImportOffset());
    });
}
