// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CUnNameTable: the package's name table, read whole.
//
// Every text a package uses (object, class, property and struct names)
// stands here once; the rest of the package refers to names by index.
// Names are shown as stored and compared through their lower-case copies.
//
// A package may hold millions of names of a byte or two: the table keeps
// them in one block of text with a small record each, so that its memory
// stays in proportion to the bytes the names take in the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "unreal/UnFile.h"
#include "unreal/UnObjectFlags.h"

class CUnName {
public:
    static constexpr std::size_t kMaxText = 1023;
    // The shortest text (a length byte, or the zero alone) and the flags.
    static constexpr std::size_t kMinStoredSize = 5;
};

class CUnNameTable {
public:
    // Reads the whole table from the offset in the file's header.
    explicit CUnNameTable(CUnFile& file);

    dword_t GetCount() const { return static_cast<dword_t>(entries_.size()); }
    // The name as stored / its lower-case copy; "" when index is out of range.
    std::string_view GetName(dword_t index) const;
    std::string_view GetLowerName(dword_t index) const;
    // The name's flags; all clear when index is out of range.
    CUnObjectFlags GetFlags(dword_t index) const;
    // The first index whose name equals text ignoring ASCII case, or the
    // count when there is none.
    dword_t FindName(std::string_view text) const;

private:
    struct Entry {
        std::uint64_t offset;  // of the name in text_; its lower-case copy follows it
        dword_t flags;
        std::uint16_t length;
    };
    void Index();

    std::string text_;
    std::vector<Entry> entries_;
    // Open addressing over the lower-case names: each slot holds the first
    // index of a name, or kFree; readers look names up once per object.
    static constexpr dword_t kFree = 0xFFFFFFFF;
    std::vector<dword_t> slots_;
};
