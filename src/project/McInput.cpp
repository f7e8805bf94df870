// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "project/McInput.h"

#include "foundation/IniFile.h"
#include "foundation/Text.h"

bool CMcInput::IsSameInput(std::string_view path) const {
    return StrEqualNoCase(file_.GetPath(), path);
}

void CMcInput::ReadIni(const CWinIniFile& ini, const std::string& section) {
    // Only the type's name is stored; the loader gives the input the
    // document's definition of that type.
    type_ = CMcFileType();
    type_.SetName(ini.GetString(section, "FileType"));
    file_.Set(ini.GetString(section, "File"));
    select_ = ini.GetBool(section, "Select");
    const CWinIniItem_l own = ini.GetAll(section, "TargetDir");
    ownTargetDir_.reset();
    if (!own.empty()) ownTargetDir_ = own.front().GetValue();
}

void CMcInput::WriteIni(CWinIniSection& section) const {
    section.AddString("FileType", type_.GetName());
    section.AddString("File", file_.GetPath());
    section.AddBool("Select", select_);
    if (ownTargetDir_) section.AddString("TargetDir", *ownTargetDir_);
}
