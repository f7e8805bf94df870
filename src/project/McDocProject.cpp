// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The project file (.mcp) and the start-up defaults.
#include <algorithm>
#include <filesystem>
#include <limits>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "foundation/CodePage.h"
#include "foundation/Error.h"
#include "foundation/IniFile.h"
#include "foundation/Text.h"
#include "platform/FileStatus.h"
#include "project/GameInstall.h"
#include "project/McDoc.h"
#include "project/McIniText.h"

namespace {

// The standard subfolders of a game folder, in search order.
const char* const kGameSubfolders[] = {
    "Textures", "System", "Maps", "Music", "Sounds", "StaticMeshes", "Animations",
};

// A signed 32-bit setting; a number beyond its range saturates.
int IntSetting(long value) {
    return static_cast<int>(
        std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

constexpr const char* kDefaultProjectName = "modcrate.mcp";

std::string SectionName(std::string_view prefix, long index) {
    return std::string(prefix) + IntToStr(index);
}

// "true,<text>" or "false,<text>" (prefix case ignored); nothing otherwise.
std::optional<std::pair<std::string, bool>> ParseFlagged(const std::string& value) {
    if (StrStartsNoCase(value, "true,")) return std::make_pair(value.substr(5), true);
    if (StrStartsNoCase(value, "false,")) return std::make_pair(value.substr(6), false);
    return std::nullopt;
}

// Calls read(section name) for "<prefix>1" .. "<prefix><count>" in order.
// A run of missing sections is read once: each would give the same empty
// element, so a count far beyond the file's sections costs nothing.
template <typename Read>
void ForEachNumberedSection(const CWinIniFile& ini, const std::string& prefix, long count, Read&& read) {
    std::set<long> present;
    for (const CWinIniSection& section : ini.GetSections()) {
        const std::string& name = section.GetName();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.size() > 18 || digits[0] == '0' ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        long index = AtoL(digits);
        if (index <= count) present.insert(index);
    }
    long previous = 0;
    for (long index : present) {
        if (index > previous + 1) read(SectionName(prefix, previous + 1));
        read(SectionName(prefix, index));
        previous = index;
    }
    if (count > previous) read(SectionName(prefix, previous + 1));
}

std::string Flagged(const CMcString& entry) {
    return (entry.GetSelect() ? "true," : "false,") + entry.Get();
}

}  // namespace

std::optional<std::string> CMcDoc::FindDefaultProject(const std::string& exePath) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(exePath).parent_path();
    for (const fs::path& candidate :
         {folder / kDefaultProjectName, folder / ".." / "share" / "modcrate" / kDefaultProjectName}) {
        std::optional<CFileStatus> status = CFileStatus::Query(candidate.string());
        if (status && status->IsRegular()) return candidate.lexically_normal().string();
    }
    return std::nullopt;
}

void CMcDoc::LoadDefaults(const std::string& exePath) {
    Reset();
    // The games found in the registry; anything unreadable is skipped.
    for (const std::string& folder : RegistryGameFolders()) AddGameFolder(folder);
    if (std::optional<std::string> defaults = FindDefaultProject(exePath)) LoadProject(*defaults);
    modified_ = false;
}

void CMcDoc::AddGameFolder(const std::string& folder) {
    // The subfolders' names are matched ignoring case (archives unpacked by
    // hand on Linux often hold "maps" or "SYSTEM"); the real names are added.
    namespace fs = std::filesystem;
    std::vector<std::string> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path().filename().string());
    std::sort(entries.begin(), entries.end());
    for (const char* subfolder : kGameSubfolders) {
        for (const std::string& entry : entries) {
            if (!StrEqualNoCase(entry, subfolder)) continue;
            const std::string candidate = folder + "/" + entry;
            std::optional<CFileStatus> status = CFileStatus::Query(candidate);
            if (!status || !status->IsDirectory()) continue;
            AddPath(candidate);
            SetPathSelect(candidate, true);
        }
    }
}

namespace {

// A project file as UTF-8. One written on Windows holds its texts in the
// Windows-1252 code page: a file that is not UTF-8 throughout is read as
// that, and so saved as UTF-8 again.
CWinIniFile LoadProjectIni(const std::string& path) {
    CWinIniFile ini;
    ini.Load(path);
    const auto utf8 = [](const CWinIniSection& section) {
        if (!IsUtf8(section.GetName())) return false;
        for (const CWinIniItem& item : section.GetItems())
            if (!IsUtf8(item.GetName()) || !IsUtf8(item.GetValue())) return false;
        return true;
    };
    if (std::all_of(ini.GetSections().begin(), ini.GetSections().end(), utf8)) return ini;
    CWinIniFile recoded;
    for (const CWinIniSection& section : ini.GetSections()) {
        CWinIniSection copy(Cp1252ToUtf8(section.GetName()));
        for (const CWinIniItem& item : section.GetItems())
            copy.AddString(Cp1252ToUtf8(item.GetName()), Cp1252ToUtf8(item.GetValue()));
        recoded.AddSection(copy);
    }
    return recoded;
}

}  // namespace

void CMcDoc::LoadProject(const std::string& path) {
    // Everything is read first: a file that fails leaves the document as it was.
    CWinIniFile ini = LoadProjectIni(path);

    // Search paths and deny list: entries of both are merged; the file's
    // check mark wins.
    const auto mergeList = [&](const char* section, const char* key, CMcString_l& list) {
        std::unordered_map<std::string, std::size_t> known;  // lower-case text -> first entry
        for (std::size_t i = 0; i < list.size(); ++i) known.try_emplace(StrLowerCopy(list[i].Get()), i);
        for (const CWinIniItem& item : ini.GetAll(section, key)) {
            std::optional<std::pair<std::string, bool>> entry = ParseFlagged(item.GetValue());
            if (!entry) continue;
            auto [found, added] = known.try_emplace(StrLowerCopy(entry->first), list.size());
            if (added)
                list.emplace_back(entry->first, entry->second);
            else
                list[found->second].SetSelect(entry->second);
        }
    };
    mergeList("PathList", "Path", paths_);
    mergeList("DenyList", "Deny", denyList_);
    // The game folder: the file's, where it names one.
    if (const std::string& game = ini.GetString("PathList", "GameFolder"); !game.empty())
        gameFolder_.Set(game);

    // File types: a type the document already knows keeps its definition
    // and takes only the file's check mark.
    std::unordered_map<std::string, std::size_t> typeIndex;  // lower-case name -> first type
    for (std::size_t i = 0; i < fileTypes_.size(); ++i)
        typeIndex.try_emplace(StrLowerCopy(fileTypes_[i].GetName()), i);
    ForEachNumberedSection(
        ini, "FileType_", ini.GetInt("FileTypeList", "Count"), [&](const std::string& section) {
            CMcFileType type;
            type.ReadIni(ini, section);
            auto [found, added] = typeIndex.try_emplace(StrLowerCopy(type.GetName()), fileTypes_.size());
            if (added)
                fileTypes_.push_back(std::move(type));
            else
                fileTypes_[found->second].SetSelect(type.GetSelect());
        });

    zipPathMode_ = IntSetting(ini.GetInt("ZipSettings", "PathMode"));
    zipCompressMode_ = IntSetting(ini.GetInt("ZipSettings", "CompressMode"));
    zipComment_.Set(ReadIniLines(ini, "ZipSettings", "Comment"));
    gzipPathMode_ = IntSetting(ini.GetInt("GZipSettings", "PathMode"));
    gzipCompressMode_ = IntSetting(ini.GetInt("GZipSettings", "CompressMode"));
    gzipComment_.Set(ReadIniLines(ini, "GZipSettings", "Comment"));
    umodProductName_.Set(ini.GetString("UmodSettings", "UmodProductName"));
    umodProductVer_ = IntSetting(ini.GetInt("UmodSettings", "UmodProductVer"));
    umodSetupTitle_.Set(ini.GetString("UmodSettings", "UmodSetupTitle"));
    umodAutopTitle_.Set(ini.GetString("UmodSettings", "UmodAutopTitle"));
    umodType_ = IntSetting(ini.GetInt("UmodSettings", "UmodType"));
    umodArchive_ = IntSetting(ini.GetInt("UmodSettings", "UmodArchive"));
    umodUtVer_ = IntSetting(ini.GetInt("UmodSettings", "UmodUtVer"));
    umodUt2k3Ver_ = IntSetting(ini.GetInt("UmodSettings", "UmodUt2k3Ver"));
    umodAddIni_.Set(ReadIniLines(ini, "UmodSettings", "UmodAddIni"));
    readmeName_.Set(ini.GetString("ReadmeTemplate", "Name"));
    readmeEmail_.Set(ini.GetString("ReadmeTemplate", "Email"));
    readmeWebsite_.Set(ini.GetString("ReadmeTemplate", "Website"));
    readmeNaming_ = IntSetting(ini.GetInt("ReadmeTemplate", "Naming"));
    readmeFileName_.Set(ini.GetString("ReadmeTemplate", "FileName"));
    readmeHtml_ = ini.GetBool("ReadmeTemplate", "Html");
    readmeText_.Set(ReadIniLines(ini, "ReadmeTemplate", "Text"));
    redirectSource_ = IntSetting(ini.GetInt("RedirectSettings", "Source"));
    redirectFolder_.Set(ini.GetString("RedirectSettings", "Folder"));
    redirectFormat_ = IntSetting(ini.GetInt("RedirectSettings", "Format"));
    redirectSignature_ = IntSetting(ini.GetInt("RedirectSettings", "Signature"));
    redirectServerFolder_.Set(ini.GetString("RedirectSettings", "ServerFolder"));
    redirectPrune_ = ini.GetBool("RedirectSettings", "Prune");

    // Inputs: appended as listed; those naming a type the document does not
    // know go, with every other input of the same path; the rest take the
    // document's definition of their type.
    // The count comes from the file: room for no more inputs than sections.
    const long inputCount = ini.GetInt("InputList", "Count");
    inputs_.reserve(static_cast<std::size_t>(
        std::clamp<long>(inputCount, 0, static_cast<long>(ini.GetSections().size()))));
    ForEachNumberedSection(ini, "Input_", inputCount, [&](const std::string& section) {
        CMcInput input;
        input.ReadIni(ini, section);
        // An entry without a file (a missing section) is no input.
        if (!input.GetFile().IsEmpty()) inputs_.push_back(std::move(input));
    });
    std::unordered_set<std::string> dropped;  // lower-case paths
    for (const CMcInput& input : inputs_)
        if (!typeIndex.contains(StrLowerCopy(input.GetFileType().GetName())))
            dropped.insert(StrLowerCopy(input.GetFile().GetPath()));
    std::erase_if(inputs_, [&](const CMcInput& input) {
        return dropped.contains(StrLowerCopy(input.GetFile().GetPath()));
    });
    for (CMcInput& input : inputs_)
        input.SetFileType(fileTypes_[typeIndex.at(StrLowerCopy(input.GetFileType().GetName()))]);
    IndexInputs();

    modified_ = false;
}

void CMcDoc::SaveProject(const std::string& path) const {
    CWinIniFile ini;
    CWinIniSection section;
    const auto flush = [&](std::string_view nextName) {
        ini.AddSection(section);
        section.Clear();
        section.SetName(nextName);
    };

    section.SetName("PathList");
    for (const CMcString& entry : paths_) section.AddString("Path", Flagged(entry));
    if (!gameFolder_.Get().empty()) section.AddString("GameFolder", gameFolder_.Get());
    flush("DenyList");
    for (const CMcString& entry : denyList_) section.AddString("Deny", Flagged(entry));
    flush("FileTypeList");
    section.AddInt("Count", static_cast<long>(fileTypes_.size()));
    for (std::size_t i = 0; i < fileTypes_.size(); ++i) {
        flush(SectionName("FileType_", static_cast<long>(i + 1)));
        fileTypes_[i].WriteIni(section);
    }
    flush("ZipSettings");
    section.AddInt("PathMode", zipPathMode_);
    section.AddInt("CompressMode", zipCompressMode_);
    WriteIniLines(section, "Comment", zipComment_.Get());
    flush("GZipSettings");
    section.AddInt("PathMode", gzipPathMode_);
    section.AddInt("CompressMode", gzipCompressMode_);
    WriteIniLines(section, "Comment", gzipComment_.Get());
    flush("UmodSettings");
    section.AddString("UmodProductName", umodProductName_.Get());
    section.AddInt("UmodProductVer", umodProductVer_);
    section.AddString("UmodSetupTitle", umodSetupTitle_.Get());
    section.AddString("UmodAutopTitle", umodAutopTitle_.Get());
    section.AddInt("UmodType", umodType_);
    section.AddInt("UmodArchive", umodArchive_);
    section.AddInt("UmodUtVer", umodUtVer_);
    section.AddInt("UmodUt2k3Ver", umodUt2k3Ver_);
    // Written only when there are any, so that other projects' files stay
    // as they were.
    if (!umodAddIni_.Get().empty()) WriteIniLines(section, "UmodAddIni", umodAddIni_.Get());
    flush("ReadmeTemplate");
    section.AddString("Name", readmeName_.Get());
    section.AddString("Email", readmeEmail_.Get());
    section.AddString("Website", readmeWebsite_.Get());
    section.AddInt("Naming", readmeNaming_);
    section.AddString("FileName", readmeFileName_.Get());
    section.AddBool("Html", readmeHtml_);
    WriteIniLines(section, "Text", readmeText_.Get());
    flush("RedirectSettings");
    section.AddInt("Source", redirectSource_);
    section.AddString("Folder", redirectFolder_.Get());
    section.AddInt("Format", redirectFormat_);
    section.AddInt("Signature", redirectSignature_);
    section.AddString("ServerFolder", redirectServerFolder_.Get());
    section.AddBool("Prune", redirectPrune_);
    flush("InputList");
    section.AddInt("Count", static_cast<long>(inputs_.size()));
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        flush(SectionName("Input_", static_cast<long>(i + 1)));
        inputs_[i].WriteIni(section);
    }
    ini.AddSection(section);
    ini.Save(path, "the project is unchanged");
}
