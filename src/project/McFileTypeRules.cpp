// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The detection rules of a file type.
//
// A rules text holds one rule per line; a file matches when one line is
// true. A line is a sequence of terms, each a keyword and an optional
// argument, separated by white space (bytes 1..32) and optionally by "&". A
// line is true when all its terms are; evaluation stops at the first false
// term. "&" in front of a term also says that the term before it takes no
// argument: without it a keyword that takes none would swallow the next
// keyword as its argument. A "&" inside a token belongs to the token.
//
// Keywords ignore case:
//   IsExe / NotExe          the file starts with "MZ"
//   IsUnreal / NotUnreal    the package reader accepts the file
//   IsU1 / NotU1            package version below 69
//   IsUT / NotUT            package version 69 to 99
//   IsUT2003, IsU2 / Not..  package version 119 and above
//   Suffix .ext             the path's extension, dot included
//   Prefix text             the path starts with the text
//   Name text               the path is the text
// Any other keyword is false.
#include "project/McFileType.h"

#include <cstdio>
#include <optional>
#include <sys/stat.h>

#include "foundation/FileHandle.h"
#include "foundation/Text.h"
#include "project/McFile.h"
#include "project/McPackageFile.h"
#include "unreal/UnFile.h"

namespace {

bool IsBlank(char c) {
    const signed char s = static_cast<signed char>(c);
    return s >= 1 && s <= 32;
}

// A line ends at its end or at a zero byte.
bool AtEnd(std::string_view line, std::size_t pos) { return pos >= line.size() || line[pos] == '\0'; }

void SkipBlanks(std::string_view line, std::size_t& pos) {
    while (!AtEnd(line, pos) && IsBlank(line[pos])) ++pos;
}

std::string_view TakeToken(std::string_view line, std::size_t& pos) {
    const std::size_t start = pos;
    while (!AtEnd(line, pos) && !IsBlank(line[pos])) ++pos;
    return line.substr(start, pos - start);
}

// Only regular files are opened: a directory has no bytes, and a pipe or a
// device could block the reader.
bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsExe(const std::string& path) {
    if (!IsRegularFile(path)) return false;
    const CFileHandle f = CFileHandle::Open(path, "rb");
    if (!f) return false;
    unsigned char head[2] = {0, 0};
    const bool read = std::fread(head, 1, 2, f.get()) == 2;
    return read && head[0] == 'M' && head[1] == 'Z';
}

// The package version, or nothing when the package reader refuses the file.
std::optional<int> PackageVersion(const std::string& path) {
    if (!IsRegularFile(path)) return std::nullopt;
    try {
        const CUnFile file = OpenPackageFile(path);
        return static_cast<int>(file.GetVersion());
    } catch (...) {
        return std::nullopt;
    }
}

enum class EGame { Any, U1, UT, UT2003 };

bool IsGame(const std::string& path, EGame game) {
    const std::optional<int> version = PackageVersion(path);
    if (!version) return false;
    switch (game) {
        case EGame::Any: return true;
        case EGame::U1: return *version < 69;
        case EGame::UT: return *version >= 69 && *version <= 99;
        case EGame::UT2003: return *version >= 119;
    }
    return false;
}

struct SGameKeyword {
    const char* is;
    const char* isNot;
    EGame game;
};

constexpr SGameKeyword kGameKeywords[] = {
    {"IsUnreal", "NotUnreal", EGame::Any},
    {"IsU1", "NotU1", EGame::U1},
    {"IsUT", "NotUT", EGame::UT},
    {"IsUT2003", "NotUT2003", EGame::UT2003},
    {"IsU2", "NotU2", EGame::UT2003},
};

bool EvaluateTerm(std::string_view keyword, std::string_view argument, const std::string& path) {
    if (StrEqualNoCase(keyword, "IsExe")) return IsExe(path);
    if (StrEqualNoCase(keyword, "NotExe")) return !IsExe(path);
    for (const SGameKeyword& k : kGameKeywords) {
        if (StrEqualNoCase(keyword, k.is)) return IsGame(path, k.game);
        if (StrEqualNoCase(keyword, k.isNot)) return !IsGame(path, k.game);
    }
    if (StrEqualNoCase(keyword, "Suffix")) return StrEqualNoCase(CMcFile(path).GetExt(), argument);
    if (StrEqualNoCase(keyword, "Prefix")) return StrStartsNoCase(path, argument);
    if (StrEqualNoCase(keyword, "Name")) return StrEqualNoCase(path, argument);
    return false;
}

}  // namespace

bool CMcFileType::MatchesRuleLine(std::string_view line, const std::string& path) {
    bool value = true;
    std::size_t pos = 0;
    while (value) {
        SkipBlanks(line, pos);
        if (!AtEnd(line, pos) && line[pos] == '&') {
            ++pos;
            continue;
        }
        if (AtEnd(line, pos)) break;
        const std::string_view keyword = TakeToken(line, pos);
        SkipBlanks(line, pos);
        std::string_view argument;
        if (!AtEnd(line, pos) && line[pos] != '&') argument = TakeToken(line, pos);
        value = EvaluateTerm(keyword, argument, path);
    }
    return value;
}

bool CMcFileType::Matches(const std::string& path) const {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    for (std::string_view line : SplitLines(GetRules()))
        if (MatchesRuleLine(line, path)) return true;
    return false;
}
