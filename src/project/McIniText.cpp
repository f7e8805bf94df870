// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "project/McIniText.h"

#include "foundation/IniFile.h"
#include "foundation/Text.h"

void WriteIniLines(CWinIniSection& section, std::string_view key, std::string_view text) {
    std::string value;
    for (std::string_view line : SplitLines(text)) {
        value.assign("-").append(line);
        section.AddString(key, value);
    }
}

std::string ReadIniLines(const CWinIniFile& ini, std::string_view section, std::string_view key) {
    std::string text;
    for (const CWinIniItem& item : ini.GetAll(section, key)) {
        const std::string& value = item.GetValue();
        if (value.empty() || value[0] != '-') continue;
        text.append(value, 1).push_back('\n');
    }
    return text;
}
