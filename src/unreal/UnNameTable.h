// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CUnName and CUnNameTable: the package's name table, read whole.
//
// Every text a package uses (object, class, property and struct names)
// stands here once; the rest of the package refers to names by index.
// Names are shown as stored and compared through their lower-case copies.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "unreal/UnFile.h"
#include "unreal/UnObjectFlags.h"

class CUnName {
public:
    static constexpr std::size_t kMaxText = 1023;
    // The shortest text (a length byte, or the zero alone) and the flags.
    static constexpr std::size_t kMinStoredSize = 5;

    CUnName() = default;
    // Reads one entry at the file's position: the text, then the flags.
    explicit CUnName(CUnFile& file);

    const std::string& GetName() const { return name_; }
    const std::string& GetLowerName() const { return lowerName_; }
    const CUnObjectFlags& GetFlags() const { return flags_; }

private:
    std::string name_;
    std::string lowerName_;
    CUnObjectFlags flags_;
};
using CUnName_l = std::vector<CUnName>;

class CUnNameTable {
public:
    // Reads the whole table from the offset in the file's header.
    explicit CUnNameTable(CUnFile& file);

    dword_t GetCount() const { return static_cast<dword_t>(names_.size()); }
    // The name as stored / its lower-case copy; "" when index is out of range.
    const std::string& GetName(dword_t index) const;
    const std::string& GetLowerName(dword_t index) const;
    // The name's flags; all clear when index is out of range.
    CUnObjectFlags GetFlags(dword_t index) const;
    // The first index whose name equals text ignoring ASCII case, or the
    // count when there is none.
    dword_t FindName(std::string_view text) const;

private:
    CUnName_l names_;
    // Lower-case name -> its first index, so that a lookup does not walk
    // the table (readers look names up once per object).
    std::unordered_map<std::string, dword_t> index_;
};
