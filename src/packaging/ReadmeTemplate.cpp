// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "packaging/ReadmeTemplate.h"

#include <array>
#include <cstdio>

#include "foundation/CodePage.h"
#include "foundation/Text.h"
#include "platform/FileStatus.h"
#include "project/McDoc.h"
#include "unreal/UnExportTable.h"
#include "unreal/UnFile.h"
#include "unreal/UnImportTable.h"
#include "unreal/UnLevelInfo.h"
#include "unreal/UnNameTable.h"

namespace {

constexpr std::string_view kOpener = "<!--?";

enum class EPlaceholder {
    ReadmeFileName,
    GameTitle,
    Author,
    Email,
    Website,
    FileDate,
    Today,
    EnterText,
    MapFile,
    Year
};

struct SPlaceholder {
    std::string_view text;
    EPlaceholder kind;
};

// Tried in this order; the first that matches wins.
constexpr std::array<SPlaceholder, 10> kPlaceholders{{
    {"<!--?ReadmeFileName-->", EPlaceholder::ReadmeFileName},
    {"<!--?GameTitle-->", EPlaceholder::GameTitle},
    {"<!--?Author-->", EPlaceholder::Author},
    {"<!--?Email-->", EPlaceholder::Email},
    {"<!--?Website-->", EPlaceholder::Website},
    {"<!--?FileDate-->", EPlaceholder::FileDate},
    {"<!--?Today-->", EPlaceholder::Today},
    {"<!--?EnterText-->", EPlaceholder::EnterText},
    {"<!--?MapFile-->", EPlaceholder::MapFile},
    {"<!--?Year-->", EPlaceholder::Year},
}};

// Every LF becomes CR LF.
std::string ConvertLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

bool IsBlank(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 1 && code <= 32;
}

// The map input's full path, or nothing when the project has no map.
std::optional<std::string> MapPath(const CMcDoc& doc) {
    const CMcInput map = doc.GetMapInput();
    if (map.GetFile().IsEmpty()) return std::nullopt;
    return map.GetFile().GetPath();
}

// The texts of the map's level information that a readme shows, as UTF-8
// like the rest of the readme (packages hold Windows-1252); empty when there
// is no map or the map cannot be read as a package.
struct SLevelTexts {
    std::string title;
    std::string enterText;
};

SLevelTexts ReadLevelTexts(const CMcDoc& doc) {
    const auto path = MapPath(doc);
    if (!path) return {};
    try {
        CUnFile file(*path);
        CUnNameTable names(file);
        CUnExportTable exports(file);
        CUnImportTable imports(file);
        const CUnLevelInfo info(file, names, exports, imports, CUnLevelInfo::EScreenshots::kSkip);
        return {Cp1252ToUtf8(info.GetTitle()), Cp1252ToUtf8(info.GetEnterText())};
    } catch (...) {
        return {};
    }
}

// The map's level texts, read when first asked for: a template fill reads
// the map once, however many placeholders it has.
class CMapLevel {
public:
    explicit CMapLevel(const CMcDoc& doc) : doc_(doc) {}
    const SLevelTexts& Get() {
        if (!texts_) texts_ = ReadLevelTexts(doc_);
        return *texts_;
    }

private:
    const CMcDoc& doc_;
    std::optional<SLevelTexts> texts_;
};

std::tm LocalTime(std::time_t time) {
    std::tm tm{};
    localtime_r(&time, &tm);
    return tm;
}

std::string PlaceholderValue(const CMcDoc& doc, EPlaceholder kind, CMapLevel& level) {
    switch (kind) {
        case EPlaceholder::ReadmeFileName:
            return MakeReadmeFileName(doc).value_or("");
        case EPlaceholder::GameTitle:
            return level.Get().title;
        case EPlaceholder::Author:
            return doc.GetReadmeName();
        case EPlaceholder::Email:
            return doc.GetReadmeEmail();
        case EPlaceholder::Website:
            return doc.GetReadmeWebsite();
        case EPlaceholder::FileDate: {
            const auto path = MapPath(doc);
            if (!path) return {};
            const auto status = CFileStatus::Query(*path);
            return status ? FormatReadmeDate(status->GetModified()) : std::string();
        }
        case EPlaceholder::Today:
            return FormatReadmeDate(std::time(nullptr));
        case EPlaceholder::EnterText:
            return WrapEnterText(level.Get().enterText);
        case EPlaceholder::MapFile:
            return doc.GetMapInput().GetFile().GetNameExt();
        case EPlaceholder::Year:
            return IntToStr(LocalTime(std::time(nullptr)).tm_year + 1900);
    }
    return {};
}

}  // namespace

std::optional<std::string> AppendText(std::optional<std::string> text, std::string_view value) {
    if (value.empty()) return text;
    if (!text) return std::string(value);
    text->append(value);
    return text;
}

std::optional<std::string> AppendGameTitle(const CMcDoc& doc, std::optional<std::string> text) {
    return AppendText(std::move(text), ReadLevelTexts(doc).title);
}

std::string FormatReadmeDate(std::time_t time) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::tm tm = LocalTime(time);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s %s %02d %02d:%02d:%02d %d", kDays[tm.tm_wday % 7],
                  kMonths[tm.tm_mon % 12], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
    return buffer;
}

std::string WrapEnterText(std::string_view text) {
    std::string out;
    while (text.size() >= 80) {
        std::size_t blank = 70;
        while (blank < text.size() && !IsBlank(text[blank])) ++blank;
        if (blank == text.size()) break;
        out += ConvertLineEnds(text.substr(0, blank));
        out += "\r\n";
        text.remove_prefix(blank + 1);
    }
    out += text;
    return out;
}

std::optional<std::string> MakeReadmeFileName(const CMcDoc& doc) {
    const char* ext = doc.GetReadmeHtml() ? ".html" : ".txt";
    switch (doc.GetReadmeNaming()) {
        case 0: {
            const CMcInput map = doc.GetMapInput();
            if (map.GetFile().IsEmpty()) return std::nullopt;
            return map.GetFile().GetBase() + ext;
        }
        case 2:
            if (doc.GetReadmeFileName().empty()) return std::nullopt;
            return doc.GetReadmeFileName() + ext;
        default:
            return std::nullopt;
    }
}

std::optional<std::string> MakeReadme(const CMcDoc& doc) {
    const std::string_view text = doc.GetReadmeText();
    std::optional<std::string> result;
    CMapLevel level(doc);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = text.find(kOpener, pos);
        if (at == std::string_view::npos) {
            result = AppendText(std::move(result), ConvertLineEnds(text.substr(pos)));
            break;
        }
        result = AppendText(std::move(result), ConvertLineEnds(text.substr(pos, at - pos)));
        const std::string_view rest = text.substr(at);
        pos = at + kOpener.size();
        std::string value(kOpener);
        for (const SPlaceholder& p : kPlaceholders) {
            if (rest.size() >= p.text.size() && StrNCmpNoCase(rest, p.text, p.text.size()) == 0) {
                value = PlaceholderValue(doc, p.kind, level);
                pos = at + p.text.size();
                break;
            }
        }
        result = AppendText(std::move(result), value);
    }
    return result;
}
