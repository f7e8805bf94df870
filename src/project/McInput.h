// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CMcInput: one file of the project, with a copy of the type it was
// recognised as. Its target directory in a release is its type's.
#pragma once

#include "project/McFile.h"
#include "project/McFileType.h"
#include "project/McList.h"

#include <string>
#include <string_view>
#include <vector>

class CWinIniFile;
class CWinIniSection;

class CMcInput : public IMcList {
public:
    CMcInput() = default;
    CMcInput(std::string_view path, const CMcFileType& type, bool select = true)
        : file_(path), type_(type), select_(select) {}

    bool GetSelect() const override { return select_; }
    void SetSelect(bool select) override { select_ = select; }
    // The full path.
    const std::string& GetName() const override { return file_.GetPath(); }

    const CMcFile& GetFile() const { return file_; }
    void SetFile(std::string_view path) { file_.Set(path); }
    const CMcFileType& GetFileType() const { return type_; }
    void SetFileType(const CMcFileType& type) { type_ = type; }
    const std::string& GetTargetDir() const { return type_.GetTargetDir(); }

    // Same input: full paths equal ignoring case.
    bool IsSameInput(std::string_view path) const;

    // Reads FileType (the type's name only), File and Select from the section.
    void ReadIni(const CWinIniFile& ini, const std::string& section);
    // Appends FileType, File and Select, in that order.
    void WriteIni(CWinIniSection& section) const;

private:
    CMcFile file_;
    CMcFileType type_;
    bool select_ = false;
};

using CMcInput_l = std::vector<CMcInput>;
