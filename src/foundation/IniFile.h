// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The INI library of the project file.
//
// Unlike the usual INI readers it keeps repeated keys (lists and multi-line
// texts are stored that way), merges sections of the same name, and compares
// section and key names case-sensitively.
//
// Reading: lines are read 2046 bytes at a time (a longer line continues as
// the next line) and trimmed; empty lines and lines starting with "//" are
// skipped; "[name]" starts a section; every other line is "key = value".
// Writing: "[name]", one "key=value" line per item, one empty line, with
// CR LF line ends.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CWinIniItem {
public:
    CWinIniItem() = default;
    CWinIniItem(std::string_view name, std::string_view value) : name_(name), value_(value) {}

    void SetName(std::string_view name) { name_.assign(name); }
    void SetValue(std::string_view value) { value_.assign(value); }
    const std::string& GetName() const { return name_; }
    const std::string& GetValue() const { return value_; }
    bool HasName() const { return !name_.empty(); }
    bool NameEquals(std::string_view name) const { return name_ == name; }

    // Reads the next item line of the current section. Returns with no name
    // at the end of the input or at the next section header (the stream is
    // moved back to the header).
    void Read(std::FILE* stream);
    // "name=value" and CR LF; an item without a name writes nothing.
    // A line longer than the reader takes at once, or a value holding a
    // line end, is refused: it would not read back as this item.
    void Write(std::FILE* stream) const;
    // Why the item's line would not read back ("Line too long", "Line end
    // in value"), or nothing.
    const char* LineProblem() const;

private:
    std::string name_;
    std::string value_;
};

using CWinIniItem_l = std::vector<CWinIniItem>;

class CWinIniSection {
public:
    CWinIniSection() = default;
    explicit CWinIniSection(std::string_view name) : name_(name) {}

    void SetName(std::string_view name) { name_.assign(name); }
    const std::string& GetName() const { return name_; }
    bool HasName() const { return !name_.empty(); }
    // Removes every item; the name stays.
    void Clear() { items_.clear(); }

    void Add(const CWinIniItem& item) { items_.push_back(item); }
    void AddString(std::string_view key, std::string_view text) { items_.emplace_back(key, text); }
    void AddBool(std::string_view key, bool flag) { AddString(key, flag ? "true" : "false"); }
    void AddInt(std::string_view key, long number);

    // The value of the first item of that name, or the empty text.
    const std::string& GetValue(std::string_view key) const;
    // Copies of every item of that name, in order.
    CWinIniItem_l GetAll(std::string_view key) const;
    const CWinIniItem_l& GetItems() const { return items_; }

    // Reads the next section: its header, then its items. At the end of the
    // input the section has no name.
    void Read(std::FILE* stream);
    // Header, items, one empty line; a section without a name writes nothing.
    void Write(std::FILE* stream) const;

private:
    std::string name_;
    CWinIniItem_l items_;
};

using CWinIniSection_l = std::vector<CWinIniSection>;

class CWinIniFile {
public:
    // Adds the sections of the file to what the object holds. A leading
    // UTF-8 byte-order mark is skipped; CR LF, LF and a lone CR end lines.
    // Errors: "<path> : <system error>", "<path> : Not a regular file",
    // "<system error>", "Invalid format".
    void Load(const std::string& path);
    // Writes every section. A line that would not read back is refused
    // first, naming its section and key ("<section> : <key> : Line too
    // long"); so is an existing file without write permission ("<path> :
    // Permission denied") and anything but a regular file. The contents go
    // to a new file in the same folder that replaces the old one only when
    // completely written, so a failure leaves an existing file as it was:
    // "<path> : <reason> : <unchanged>" (without the last part for a file
    // that did not exist). Where the folder takes no new file the save is
    // refused ("No new file can be made in its folder (<system error>)").
    void Save(const std::string& path, const char* unchanged = "the file is unchanged") const;

    // Merges into the first section of that name, or appends a copy.
    void AddSection(const CWinIniSection& section);
    const CWinIniSection_l& GetSections() const { return sections_; }
    // The first section of that name, or null.
    const CWinIniSection* FindSection(std::string_view name) const;

    const std::string& GetString(std::string_view section, std::string_view key) const;
    // atol-style: leading blanks, sign, digits; 0 without digits.
    long GetInt(std::string_view section, std::string_view key) const;
    // "true" ignoring case.
    bool GetBool(std::string_view section, std::string_view key) const;
    // Every item of that name in every section of that name, in order.
    CWinIniItem_l GetAll(std::string_view section, std::string_view key) const;

private:
    // Every section.
    void WriteTo(std::FILE* stream) const;
    CWinIniSection_l sections_;
    std::unordered_map<std::string, std::size_t> index_;  // name -> position in sections_
};
