#include "project/McIniText.h"

#include "foundation/IniFile.h"

void WriteIniLines(CWinIniSection& section, std::string_view key, std::string_view text) {
    std::string value;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        value.assign("-").append(line);
        section.AddString(key, value);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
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
