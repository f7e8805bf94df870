// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "project/McFileType.h"

#include "foundation/IniFile.h"
#include "foundation/Text.h"
#include "project/McIniText.h"

const char* CMcFileType::PaneKey(EMcPane pane) {
    static const char* const kKeys[kMcPaneCount] = {
        "PaneUnreal",  "PaneLevel", "PaneHexdump", "PaneScreenshot", "PaneTextures",
        "PanePicture", "PaneText",  "PaneHtml",    "PaneFile",
    };
    return kKeys[static_cast<int>(pane)];
}

bool CMcFileType::IsSameType(std::string_view name) const { return StrEqualNoCase(name_.Get(), name); }

void CMcFileType::ReadIni(const CWinIniFile& ini, const std::string& section) {
    *this = CMcFileType();
    name_.Set(ini.GetString(section, "Name"));
    rules_.Set(ReadIniLines(ini, section, "Rules"));
    targetDir_.Set(ini.GetString(section, "TargetDir"));
    suffixes_.Set(ini.GetString(section, "Suffixes"));
    autoSearch_ = ini.GetBool(section, "AutoSearch");
    for (int i = 0; i < kMcPaneCount; ++i) panes_[i] = ini.GetBool(section, PaneKey(static_cast<EMcPane>(i)));
    select_ = ini.GetBool(section, "Select");
}

void CMcFileType::WriteIni(CWinIniSection& section) const {
    section.AddString("Name", name_.Get());
    WriteIniLines(section, "Rules", rules_.Get());
    section.AddString("TargetDir", targetDir_.Get());
    section.AddString("Suffixes", suffixes_.Get());
    section.AddBool("AutoSearch", autoSearch_);
    for (int i = 0; i < kMcPaneCount; ++i) section.AddBool(PaneKey(static_cast<EMcPane>(i)), panes_[i]);
    section.AddBool("Select", select_);
}
