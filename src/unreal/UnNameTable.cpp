// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "unreal/UnNameTable.h"

#include <bit>

#include "foundation/Text.h"

namespace {

std::uint64_t Hash(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

}  // namespace

CUnNameTable::CUnNameTable(CUnFile& file) {
    UnWrapped("CUnNameTable::CUnNameTable", [&] {
        const dword_t count = file.GetNameCount();
        file.ReserveFor(count, 1, sizeof(Entry));
        file.Seek(file.GetNameOffset());
        entries_.reserve(file.ReserveFor(count, CUnName::kMinStoredSize, sizeof(Entry)));
        for (dword_t i = 0; i < count; ++i) {
            UnWrapped("CUnName::CUnName", [&] {
                const std::string name = file.ReadText(CUnName::kMaxText);
                const dword_t flags = file.ReadDword();
                entries_.push_back({text_.size(), flags, static_cast<std::uint16_t>(name.size())});
                text_ += name;
                text_ += StrLowerCopy(name);
            });
        }
        text_.shrink_to_fit();
        Index();
    });
}

void CUnNameTable::Index() {
    // At most half the slots taken.
    slots_.assign(entries_.empty() ? 1 : std::bit_ceil(entries_.size() * 2), kFree);
    const std::size_t mask = slots_.size() - 1;
    for (dword_t i = 0; i < entries_.size(); ++i) {
        const std::string_view lower = GetLowerName(i);
        for (std::size_t slot = Hash(lower) & mask;; slot = (slot + 1) & mask) {
            if (slots_[slot] == kFree) {
                slots_[slot] = i;
                break;
            }
            if (GetLowerName(slots_[slot]) == lower) break;
        }
    }
}

std::string_view CUnNameTable::GetName(dword_t index) const {
    if (index >= entries_.size()) return {};
    const Entry& e = entries_[index];
    return std::string_view(text_).substr(e.offset, e.length);
}

std::string_view CUnNameTable::GetLowerName(dword_t index) const {
    if (index >= entries_.size()) return {};
    const Entry& e = entries_[index];
    return std::string_view(text_).substr(e.offset + e.length, e.length);
}

CUnObjectFlags CUnNameTable::GetFlags(dword_t index) const {
    CUnObjectFlags flags;
    if (index < entries_.size()) flags.Set(entries_[index].flags);
    return flags;
}

dword_t CUnNameTable::FindName(std::string_view text) const {
    const std::string lower = StrLowerCopy(text);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = Hash(lower) & mask;; slot = (slot + 1) & mask) {
        if (slots_[slot] == kFree) return GetCount();
        if (GetLowerName(slots_[slot]) == lower) return slots_[slot];
    }
}
