// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CMcInput: one file of the project, with a copy of the type it was
// recognised as. Its target directory in a release is its type's, or its
// own when it has one (a file imported from a release keeps the folder it
// had there).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/McFile.h"
#include "project/McFileType.h"
#include "project/McList.h"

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
    const std::string& GetTargetDir() const { return ownTargetDir_ ? *ownTargetDir_ : type_.GetTargetDir(); }
    // A target directory of its own in place of its type's; nothing: the type's.
    const std::optional<std::string>& GetOwnTargetDir() const { return ownTargetDir_; }
    void SetOwnTargetDir(std::optional<std::string> dir) { ownTargetDir_ = std::move(dir); }

    // Same input: full paths equal ignoring case.
    bool IsSameInput(std::string_view path) const;

    // Reads FileType (the type's name only), File, Select and, when there,
    // TargetDir from the section.
    void ReadIni(const CWinIniFile& ini, const std::string& section);
    // Appends FileType, File and Select, in that order, and TargetDir when
    // the input has its own.
    void WriteIni(CWinIniSection& section) const;

private:
    CMcFile file_;
    CMcFileType type_;
    bool select_ = false;
    std::optional<std::string> ownTargetDir_;
};

using CMcInput_l = std::vector<CMcInput>;
