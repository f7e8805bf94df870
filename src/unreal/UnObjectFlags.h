// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CUnObjectFlags: the 32 flag bits of a name or export entry, and the two
// rows of two-letter codes under which they are shown.
//
// Row 1 covers the low half of the word, row 2 the high half. Bits 7 and 8
// have no code; bits 10, 11 and 12 each stand under two codes of row 1.
#pragma once

#include <cstddef>
#include <string>

#include "unreal/UnFile.h"

class CUnObjectFlags {
public:
    static constexpr int kRows = 2;
    static constexpr const char* kLegend1 = "Ta Ur Pb Ti Te Sm Tg Nl Hn Eo Sf Rn Su Sc Es Tr Pl";
    static constexpr const char* kLegend2 = "Lc Ls Le Sa Nc Ns Ne De Np Ns Na Ma Es Dp Ds Dd";

    CUnObjectFlags() = default;
    explicit CUnObjectFlags(dword_t flags) : flags_(flags) {}

    void Set(dword_t flags) { flags_ = flags; }
    void Clear() { flags_ = 0; }
    dword_t Get() const { return flags_; }

    // The legend text of row 1 or 2 and its number of codes (17 and 16).
    static const char* GetLegend(int row);
    static std::size_t GetCodeCount(int row);
    // The bit that a code tests; position counts from 0.
    static int GetBit(int row, std::size_t position);
    // Whether the bit under that code is set (false outside the legend).
    bool Test(int row, std::size_t position) const;
    // The marks of a row: " * " for each set code and three blanks for each
    // clear one, so that every mark stands under its code.
    std::string GetMarks(int row) const;

private:
    dword_t flags_ = 0;
};
