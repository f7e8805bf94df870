// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "unreal/UnObjectFlags.h"

#include <array>
#include <span>

namespace {

constexpr std::array<int, 17> kRow1Bits = {0, 1, 2, 3, 4, 5, 6, 9, 10, 10, 11, 11, 12, 12, 13, 14, 15};
constexpr std::array<int, 16> kRow2Bits = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

std::span<const int> RowBits(int row) {
    if (row == 1) return kRow1Bits;
    if (row == 2) return kRow2Bits;
    return {};
}

}  // namespace

const char* CUnObjectFlags::GetLegend(int row) {
    return row == 1 ? kLegend1 : row == 2 ? kLegend2 : "";
}

std::size_t CUnObjectFlags::GetCodeCount(int row) { return RowBits(row).size(); }

int CUnObjectFlags::GetBit(int row, std::size_t position) {
    std::span<const int> bits = RowBits(row);
    return position < bits.size() ? bits[position] : -1;
}

bool CUnObjectFlags::Test(int row, std::size_t position) const {
    int bit = GetBit(row, position);
    return bit >= 0 && (flags_ >> bit) & 1u;
}

std::string CUnObjectFlags::GetMarks(int row) const {
    std::string marks;
    for (std::size_t i = 0; i < GetCodeCount(row); ++i) marks += Test(row, i) ? " * " : "   ";
    return marks;
}
