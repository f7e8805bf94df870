// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "unreal/UnNameTable.h"

#include "foundation/Text.h"

namespace {
const std::string kEmpty;
}

CUnName::CUnName(CUnFile& file) {
    UnWrapped("CUnName::CUnName", [&] {
        std::string text = file.ReadText(kMaxText);
        flags_.Set(file.ReadDword());
        name_ = std::move(text);
        lowerName_ = StrLowerCopy(name_);
    });
}

CUnNameTable::CUnNameTable(CUnFile& file) {
    UnWrapped("CUnNameTable::CUnNameTable", [&] {
        names_ = UnReadTable<CUnName>(file, file.GetNameCount(), file.GetNameOffset());
        for (std::size_t i = 0; i < names_.size(); ++i)
            index_.try_emplace(names_[i].GetLowerName(), static_cast<dword_t>(i));
    });
}

const std::string& CUnNameTable::GetName(dword_t index) const {
    return index < names_.size() ? names_[index].GetName() : kEmpty;
}

const std::string& CUnNameTable::GetLowerName(dword_t index) const {
    return index < names_.size() ? names_[index].GetLowerName() : kEmpty;
}

CUnObjectFlags CUnNameTable::GetFlags(dword_t index) const {
    return index < names_.size() ? names_[index].GetFlags() : CUnObjectFlags();
}

dword_t CUnNameTable::FindName(std::string_view text) const {
    const auto found = index_.find(StrLowerCopy(text));
    return found != index_.end() ? found->second : GetCount();
}
