// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "CliSettings.h"

#include <string_view>

#include "foundation/CodePage.h"
#include "foundation/Text.h"
#include "project/McDoc.h"

namespace {

using TextGetter = const std::string& (CMcDoc::*)() const;
using TextSetter = void (CMcDoc::*)(std::string_view);
using IntGetter = int (CMcDoc::*)() const;
using IntSetter = void (CMcDoc::*)(int);

SCliSetting Text(const char* key, TextGetter get, TextSetter set,
                 ECliSettingKind kind = ECliSettingKind::kText) {
    return {key,
            kind,
            {},
            [get](const CMcDoc& d) { return (d.*get)(); },
            [set](CMcDoc& d, const std::string& v) { (d.*set)(v); }};
}

SCliSetting Lines(const char* key, TextGetter get, TextSetter set) {
    return Text(key, get, set, ECliSettingKind::kLines);
}

SCliSetting Int(const char* key, IntGetter get, IntSetter set, std::vector<const char*> captions = {}) {
    return {key, captions.empty() ? ECliSettingKind::kNumber : ECliSettingKind::kChoice, std::move(captions),
            [get](const CMcDoc& d) { return std::to_string((d.*get)()); },
            [set](CMcDoc& d, const std::string& v) { (d.*set)(std::stoi(v)); }};
}

SCliSetting Flag(const char* key, bool (CMcDoc::*get)() const, void (CMcDoc::*set)(bool)) {
    return {key,
            ECliSettingKind::kFlag,
            {},
            [get](const CMcDoc& d) { return (d.*get)() ? "true" : "false"; },
            [set](CMcDoc& d, const std::string& v) { (d.*set)(v == "true"); }};
}

const char* KindText(const SCliSetting& s) {
    switch (s.kind) {
        case ECliSettingKind::kText:
            return "text";
        case ECliSettingKind::kLines:
            return "lines: TEXT, @FILE or @- (standard input)";
        case ECliSettingKind::kFlag:
            return "true or false";
        case ECliSettingKind::kChoice:
            return "number or caption:";
        case ECliSettingKind::kNumber:
            return "number from 0";
    }
    return "";
}

}  // namespace

const std::vector<SCliSetting>& CliSettings() {
    static const std::vector<SCliSetting> settings = {
        Int("ZipSettings.PathMode", &CMcDoc::GetZipPathMode, &CMcDoc::SetZipPathMode,
            {"Use Unreal compatible path names", "Use full path name", "Junk directory information"}),
        Int("ZipSettings.CompressMode", &CMcDoc::GetZipCompressMode, &CMcDoc::SetZipCompressMode,
            {"Use best available compression", "Don't compress already compressed files",
             "Do not compress - just store"}),
        Lines("ZipSettings.Comment", &CMcDoc::GetZipComment, &CMcDoc::SetZipComment),
        Int("GZipSettings.PathMode", &CMcDoc::GetGZipPathMode, &CMcDoc::SetGZipPathMode,
            {"Use Unreal compatibe path names", "Use full path name", "Junk directory information"}),
        Int("GZipSettings.CompressMode", &CMcDoc::GetGZipCompressMode, &CMcDoc::SetGZipCompressMode,
            {"Use best available compression", "Do not compress - just make the TAR"}),
        Lines("GZipSettings.Comment", &CMcDoc::GetGZipComment, &CMcDoc::SetGZipComment),
        Text("PathList.GameFolder", &CMcDoc::GetGameFolder, &CMcDoc::SetGameFolder),
        Text("UmodSettings.UmodProductName", &CMcDoc::GetUmodProductName, &CMcDoc::SetUmodProductName),
        Int("UmodSettings.UmodProductVer", &CMcDoc::GetUmodProductVer, &CMcDoc::SetUmodProductVer),
        Text("UmodSettings.UmodSetupTitle", &CMcDoc::GetUmodSetupTitle, &CMcDoc::SetUmodSetupTitle),
        Text("UmodSettings.UmodAutopTitle", &CMcDoc::GetUmodAutopTitle, &CMcDoc::SetUmodAutopTitle),
        Int("UmodSettings.UmodType", &CMcDoc::GetUmodType, &CMcDoc::SetUmodType,
            {"Detect UMOD type automatically", "Create UMOD for Unreal Tournament",
             "Create UT2MOD for Unreal Tournament 2003"}),
        Int("UmodSettings.UmodArchive", &CMcDoc::GetUmodArchive, &CMcDoc::SetUmodArchive,
            {"Create the UMOD and put it into a Zip with maximal compression",
             "Create the UMOD and put if into a GZip with maximal compression",
             "Create the UMOD and leave it as is"}),
        Int("UmodSettings.UmodUtVer", &CMcDoc::GetUmodUtVer, &CMcDoc::SetUmodUtVer),
        Int("UmodSettings.UmodUt2k3Ver", &CMcDoc::GetUmodUt2k3Ver, &CMcDoc::SetUmodUt2k3Ver),
        Lines("UmodSettings.UmodAddIni", &CMcDoc::GetUmodAddIni, &CMcDoc::SetUmodAddIni),
        Text("ReadmeTemplate.Name", &CMcDoc::GetReadmeName, &CMcDoc::SetReadmeName),
        Text("ReadmeTemplate.Email", &CMcDoc::GetReadmeEmail, &CMcDoc::SetReadmeEmail),
        Text("ReadmeTemplate.Website", &CMcDoc::GetReadmeWebsite, &CMcDoc::SetReadmeWebsite),
        Int("ReadmeTemplate.Naming", &CMcDoc::GetReadmeNaming, &CMcDoc::SetReadmeNaming,
            {"Auto", "None", "Manual"}),
        Text("ReadmeTemplate.FileName", &CMcDoc::GetReadmeFileName, &CMcDoc::SetReadmeFileName),
        Flag("ReadmeTemplate.Html", &CMcDoc::GetReadmeHtml, &CMcDoc::SetReadmeHtml),
        Lines("ReadmeTemplate.Text", &CMcDoc::GetReadmeText, &CMcDoc::SetReadmeText),
        Int("RedirectSettings.Source", &CMcDoc::GetRedirectSource, &CMcDoc::SetRedirectSource,
            {"Project inputs", "Server folder"}),
        Text("RedirectSettings.Folder", &CMcDoc::GetRedirectFolder, &CMcDoc::SetRedirectFolder),
        Int("RedirectSettings.Format", &CMcDoc::GetRedirectFormat, &CMcDoc::SetRedirectFormat,
            {"auto", "uz", "uz2"}),
        Int("RedirectSettings.Signature", &CMcDoc::GetRedirectSignature, &CMcDoc::SetRedirectSignature,
            {"1234", "5678"}),
        Text("RedirectSettings.ServerFolder", &CMcDoc::GetRedirectServerFolder,
             &CMcDoc::SetRedirectServerFolder),
        Flag("RedirectSettings.Prune", &CMcDoc::GetRedirectPrune, &CMcDoc::SetRedirectPrune),
    };
    return settings;
}

const SCliSetting* CliFindSetting(const std::string& key) {
    for (const SCliSetting& s : CliSettings())
        if (StrEqualNoCase(s.key, key)) return &s;
    return nullptr;
}

std::optional<std::string> CliParseSetting(const SCliSetting& setting, const std::string& value,
                                           std::string* problem) {
    switch (setting.kind) {
        case ECliSettingKind::kText: {
            std::string text = TrimCopy(value);
            for (unsigned char c : text) {
                if (c < 0x20 || c == 0x7F) {
                    *problem = "takes one line of text, without control characters";
                    return std::nullopt;
                }
            }
            // Projects hold UTF-8: a value from a Windows-1252 terminal or
            // file is stored in it.
            return AnyToUtf8(text);
        }
        case ECliSettingKind::kLines:
            if (value.find('\0') != std::string::npos) {
                *problem = "takes text, without NUL bytes";
                return std::nullopt;
            }
            return AnyToUtf8(value);
        case ECliSettingKind::kFlag: {
            for (const char* yes : {"true", "yes", "1"})
                if (StrEqualNoCase(value, yes)) return "true";
            for (const char* no : {"false", "no", "0"})
                if (StrEqualNoCase(value, no)) return "false";
            *problem = "takes true or false";
            return std::nullopt;
        }
        case ECliSettingKind::kChoice:
        case ECliSettingKind::kNumber: {
            const bool digits = !value.empty() && value.size() <= 9 &&
                                value.find_first_not_of("0123456789") == std::string::npos;
            const int count = static_cast<int>(setting.captions.size());
            if (setting.kind == ECliSettingKind::kNumber) {
                if (digits) return std::to_string(std::stoi(value));
                *problem = "takes a number from 0 to 999999999";
                return std::nullopt;
            }
            if (digits && std::stoi(value) < count) return std::to_string(std::stoi(value));
            for (int i = 0; i < count; ++i)
                if (StrEqualNoCase(value, setting.captions[i])) return std::to_string(i);
            *problem = "takes a number from 0 to " + std::to_string(count - 1) + " (or its caption)";
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::string CliSettingsList() {
    std::string text = "Keys:\n";
    for (const SCliSetting& s : CliSettings()) {
        std::string line = std::string("  ") + s.key;
        line.resize(32, ' ');
        text += line + KindText(s) + "\n";
        for (std::size_t i = 0; i < s.captions.size(); ++i)
            text += "      " + std::to_string(i) + " " + s.captions[i] + "\n";
    }
    return text;
}
