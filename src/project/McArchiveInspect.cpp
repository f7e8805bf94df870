// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "project/McArchiveInspect.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "foundation/Error.h"
#include "foundation/Text.h"
#include "project/McDependencies.h"
#include "project/McDoc.h"
#include "unreal/UnLevelInfo.h"
#include "unreal/UnUtils.h"

namespace fs = std::filesystem;

namespace {

// A fresh private folder, removed with everything in it at the end.
class CScratchFolder {
public:
    CScratchFolder() {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / "modcrate-inspect-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw CError(base.string(), std::strerror(errno));
        path_ = pattern;
    }
    ~CScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

void ReadPackage(SMcInspectEntry& entry, const std::string& path, bool wantLevel) {
    try {
        CUnUtils package(path);
        SMcInspectPackage info;
        info.version = package.GetFile().GetVersion();
        info.licensee = package.GetFile().GetLicenseeMode();
        for (const unr_package_s& p : package.GetPackages()) info.imports.push_back(p.name);
        entry.package = std::move(info);
        if (!wantLevel) return;
        const CUnLevelInfo level(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                                 package.GetImportTable());
        entry.level = SMcInspectLevel{level.GetTitle(), level.GetAuthor(), level.GetIdealPlayers(),
                                      level.GetEnterText(), level.GetScreenshotCount()};
    } catch (const CError&) {
        // Not a package, or a map without level information: nothing to show.
    }
}

// ---- The release check ----------------------------------------------------
// The packages the archive's files import that the archive lacks. A
// package is looked for in the user's game folders only to say that the
// user has it: the release must not count on it.
void CheckArchiveRelease(CMcDoc& doc, const std::map<std::string, std::string>& names,
                         std::vector<SMcInspectFinding>& findings) {
    const auto nameOf = [&](const std::string& path) {
        auto it = names.find(path);
        return it != names.end() ? it->second : path;
    };
    std::vector<std::pair<std::string, bool>> selected;
    for (const auto& path : doc.GetPaths()) selected.emplace_back(path.Get(), path.GetSelect());
    for (const auto& [path, on] : selected) doc.SetPathSelect(path, false);
    const SMcDependencyReport bare = FindMissingPackages(doc);
    for (const auto& [path, on] : selected) doc.SetPathSelect(path, on);
    const SMcDependencyReport withUser = FindMissingPackages(doc);

    for (const SMcMissingPackage& missing : bare.missing) {
        SMcInspectFinding finding;
        finding.severity = "error";
        finding.kind = "missingPackage";
        finding.package = missing.name;
        for (const std::string& importer : missing.importers) finding.entries.push_back(nameOf(importer));
        finding.userHasIt = std::none_of(withUser.missing.begin(), withUser.missing.end(), [&](const SMcMissingPackage& m) {
            return StrEqualNoCase(m.name, missing.name);
        });
        finding.message = "Package " + missing.name + " is missing" + (finding.userHasIt ? " (the user has it)" : "");
        findings.push_back(std::move(finding));
    }
    for (const SMcUnreadableInput& input : bare.unreadable) {
        SMcInspectFinding finding;
        finding.severity = "error";
        finding.kind = "badPackage";
        finding.entries = {nameOf(input.path)};
        finding.message = input.reason;
        findings.push_back(std::move(finding));
    }
}

}  // namespace

bool SMcInspection::HasErrors() const {
    return error.has_value() || std::any_of(findings.begin(), findings.end(), [](const SMcInspectFinding& f) {
               return f.severity == "error";
           });
}

SMcInspection InspectArchive(const std::string& archive, const std::string& exePath) {
    SMcInspection result;
    result.archive = archive;
    try {
        const CScratchFolder scratch;
        const fs::path root = scratch.Path() / "release";
        const SArchiveReport report = ExtractArchive(archive, root.string());
        result.format = report.format;

        CMcDoc doc;
        doc.LoadDefaults(exePath);
        std::map<std::string, std::string> names;  // unpacked full path -> path in the release
        for (const SArchiveItem& item : report.items) {
            if (item.kind == EArchiveEntryKind::Directory) continue;
            SMcInspectEntry entry;
            entry.item = item;
            if (item.refused) {
                SMcInspectFinding finding;
                finding.severity = "error";
                finding.kind = "refusedEntry";
                finding.entries = {item.name};
                finding.message = item.note;
                result.findings.push_back(std::move(finding));
            } else if (!item.path.empty()) {
                const std::string full = (root / item.path).string();
                names[full] = item.path;
                const std::optional<CMcFileType> type = doc.DetectFileType(full);
                if (type) entry.fileType = type->GetName();
                ReadPackage(entry, full, type && type->GetPaneLevel());
                doc.AddInput(full);
            }
            result.entries.push_back(std::move(entry));
        }
        CheckArchiveRelease(doc, names, result.findings);
    } catch (const CError& e) {
        result.error = e.GetMessage();
    } catch (const std::exception& e) {
        result.error = archive + " : " + e.what();
    }
    return result;
}
