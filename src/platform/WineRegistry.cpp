// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "platform/WineRegistry.h"

#include "foundation/Text.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Looks up string values in a Wine prefix's system.reg and maps Windows paths into that prefix.
// The constructor settles the prefix, which both lookups build on. GetLocalMachineString reads the
// file line by line on each call and caches nothing: HeaderKey tells which section it is in, and
// Unquote decodes first the value's name and then its text, with pos carrying the place from one
// call to the next.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A UTF-16 unit of an escape, as UTF-8 (the encoding of this system's paths).
void AppendUtf8(std::string& out, unsigned value) {
    if (value < 0x80) {
        out.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
        // The lead byte takes the high bits and the next byte the low six: 0xE9 becomes C3 A9.
        out.push_back(static_cast<char>(0xC0 | (value >> 6)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else {
        // Three bytes are enough, as an escape has at most four hex digits and so ends at 0xFFFF.
        out.push_back(static_cast<char>(0xE0 | (value >> 12)));
        out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
}

// Undoes the escapes of a quoted text of system.reg, starting after the
// opening quote; stops at the closing quote. Nothing when it is missing.
std::optional<std::string> Unquote(std::string_view text, std::size_t& pos) {
    std::string out;
    while (pos < text.size()) {
        char c = text[pos++];
        if (c == '"') return out;
        // A backslash that ends the text has nothing to escape and is kept as it stands.
        if (c != '\\' || pos >= text.size()) {
            out.push_back(c);
            continue;
        }
        char e = text[pos++];
        switch (e) {
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case '0': out.push_back('\0'); break;
        case 'x': {
            unsigned value = 0;
            // Stops early at the first character that is no hex digit, which stays in the text:
            // "\x41g" gives "Ag".
            for (int digits = 0; digits < 4 && pos < text.size() && HexDigit(text[pos]) >= 0; ++digits)
                value = value * 16 + static_cast<unsigned>(HexDigit(text[pos++]));
            AppendUtf8(out, value);
            break;
        }
        default: out.push_back(e); break;
        }
    }
    return std::nullopt;
}

// A section header's key name: "[A\\B\\C] 123" gives "A\B\C".
std::optional<std::string> HeaderKey(std::string_view line) {
    // The last ']' ends the name, so a key name may hold brackets itself; whatever follows it is
    // ignored.
    std::size_t close = line.rfind(']');
    if (line.empty() || line[0] != '[' || close == std::string_view::npos) return std::nullopt;
    std::string key;
    std::string_view inner = line.substr(1, close - 1);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        // Skips the first of two backslashes and keeps the second; a single one is kept too.
        if (inner[i] == '\\' && i + 1 < inner.size() && inner[i + 1] == '\\') ++i;
        key.push_back(inner[i]);
    }
    return key;
}

std::string_view WithoutLeadingBackslash(std::string_view key) {
    while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
    return key;
}

}  // namespace

CWineRegistry::CWineRegistry() {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix && *prefix) {
        prefix_ = prefix;
        return;
    }
    const char* home = std::getenv("HOME");
    // With neither variable set the prefix stays empty, and GetLocalMachineString then finds
    // nothing.
    if (home && *home) prefix_ = std::string(home) + "/.wine";
}

std::optional<std::string> CWineRegistry::GetLocalMachineString(std::string_view key,
                                                                std::string_view value) const {
    if (prefix_.empty()) return std::nullopt;
    std::ifstream in(prefix_ + "/system.reg", std::ios::binary);
    if (!in) return std::nullopt;
    key = WithoutLeadingBackslash(key);
    bool inKey = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            std::optional<std::string> header = HeaderKey(line);
            // Decided anew at each header, so values count only up to the next section.
            inKey = header && StrEqualNoCase(WithoutLeadingBackslash(*header), key);
            continue;
        }
        if (!inKey || line.empty() || line[0] != '"') continue;
        std::size_t pos = 1;
        std::optional<std::string> name = Unquote(line, pos);
        // A name that matches leaves pos just past its closing quote, where the '=' is expected.
        if (!name || !StrEqualNoCase(*name, value)) continue;
        // Only a plain string value: "name"="text".
        if (pos + 1 >= line.size() || line[pos] != '=' || line[pos + 1] != '"') return std::nullopt;
        // Steps over '=' and the opening quote to where Unquote starts. Values of other types have
        // already given nothing.
        pos += 2;
        return Unquote(line, pos);
    }
    return std::nullopt;
}

std::string CWineRegistry::MapWindowsPath(std::string_view windowsPath) const {
    std::string rest;
    std::string root;
    bool hasDrive = windowsPath.size() >= 2 && windowsPath[1] == ':' &&
                    std::isalpha(static_cast<unsigned char>(windowsPath[0]));
    if (hasDrive) {
        char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(windowsPath[0])));
        std::string device = prefix_ + "/dosdevices/" + letter + ":";
        std::error_code ec;
        if (letter == 'c' && !std::filesystem::exists(std::filesystem::symlink_status(device, ec)))
            root = prefix_ + "/drive_c";
        else
            root = device;
        windowsPath.remove_prefix(2);
    }
    rest.assign(windowsPath);
    for (char& c : rest)
        if (c == '\\') c = '/';
    // "C:Games" has no separator after the drive, and without this the name would run into "c:". A
    // bare "C:" becomes the drive's root the same way.
    if (hasDrive && (rest.empty() || rest[0] != '/')) rest.insert(rest.begin(), '/');
    return root + rest;
}
