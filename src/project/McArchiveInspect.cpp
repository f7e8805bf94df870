// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "project/McArchiveInspect.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <new>

#include "foundation/Error.h"
#include "foundation/TempFiles.h"
#include "foundation/Text.h"
#include "project/GameStock.h"
#include "project/McDoc.h"
#include "project/ReleaseCheck.h"
#include "unreal/UnLevelInfo.h"
#include "unreal/UnUtils.h"

namespace fs = std::filesystem;

namespace {

// Inspects an archive by unpacking it into a scratch folder, reading the files kept and running
// the release check on a document private to the call. InspectArchive drives the work: its loop
// types each file, lets ReadPackage fill the entry, adds the input and maps the unpacked path to
// the archive's. CheckArchiveRelease runs after that loop, since it needs all inputs and the whole
// map, and puts the findings into archive terms. A CError from reading one package ends in
// ReadPackage, while one from unpacking or checking ends the inspection and becomes its error.
void ReadPackage(SMcInspectEntry& entry, const std::string& path, bool wantLevel) {
    try {
        CUnUtils package(path);
        SMcInspectPackage info;
        info.version = package.GetFile().GetVersion();
        info.licensee = package.GetFile().GetLicenseeMode();
        for (const unr_package_s& p : package.GetPackages()) info.imports.push_back(p.name);
        // Stored before the level is read, so a map whose level information throws still shows its
        // version and imports.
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
// The release check on a project whose inputs are the archive's files.
// The game folders are no search paths here but the check's installed
// folders: a package found there is still missing from the archive, and
// the finding says that the user has it. Paths in the texts are the
// archive's.
void CheckArchiveRelease(CMcDoc& doc, const std::string& root,
                         const std::map<std::string, std::string>& names, const std::string& exePath,
                         const SMcInspectOptions& inspect, SMcInspection& result) {
    SMcCheckOptions options;
    options.allInputs = true;
    options.gameLayout = true;
    const std::vector<CMcString> paths(doc.GetPaths().begin(), doc.GetPaths().end());
    for (const CMcString& path : paths) {
        if (path.GetSelect()) options.installedFolders.push_back(path.Get());
        doc.SetPathSelect(path.Get(), false);
    }
    const CStockData stock = CStockData::ForExecutable(exePath);
    options.stock = &stock;
    if (inspect.install) options.install = &*inspect.install;
    options.foundInstalls = inspect.foundInstalls;
    const auto nameOf = [&](const std::string& path) {
        auto it = names.find(path);
        return it != names.end() ? it->second : path;
    };
    const auto inArchive = [&](const std::string& text) { return StrReplaceAll(text, root + "/", ""); };
    // The release as it stands: each file is the entry it is in the archive.
    options.entryName = [&](const CMcInput& input) { return nameOf(input.GetName()); };
    const SMcReleaseCheck check = CheckReleaseOf(doc, options);
    result.game = GameKey(check.game);
    result.gameLine = GameLine(check);
    for (const SMcFinding& f : check.findings) {
        SMcInspectFinding finding;
        finding.severity = SeverityName(f.severity);
        finding.kind = FindingKindName(f.kind);
        finding.package = f.package;
        for (const std::string& file : f.files) finding.entries.push_back(nameOf(file));
        finding.location = inArchive(f.location);
        finding.message = inArchive(f.text);
        finding.userHasIt = f.userHasIt;
        result.findings.push_back(std::move(finding));
    }
}

}  // namespace

bool SMcInspection::HasErrors() const {
    return error.has_value() || std::any_of(findings.begin(), findings.end(),
                                            [](const SMcInspectFinding& f) { return f.severity == "error"; });
}

SMcInspection InspectArchive(const std::string& archive, const std::string& exePath,
                             const SMcInspectOptions& options, const ArchiveProgressFn& progress) {
    SMcInspection result;
    result.archive = archive;
    try {
        const CTempFolder scratch(TempFolderBase(), "modcrate-inspect-");
        const fs::path root = scratch.Path() / "release";
        const SArchiveReport report = ExtractArchive(archive, root.string(), progress);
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
                finding.message = item.name + ": " + item.note;
                result.findings.push_back(std::move(finding));
            } else if (!item.path.empty()) {
                const std::string full = (root / item.path).string();
                names[full] = item.path;
                const std::optional<CMcFileType> type = doc.DetectFileType(full);
                if (type) entry.fileType = type->GetName();
                ReadPackage(entry, full, type && type->GetPaneLevel());
                // One of the games' own files is an input too, so that the
                // check reports it as shipped again.
                if (type && doc.IsDenied(full))
                    doc.AddInputAs(full, *type, true);
                else
                    doc.AddInput(full);
            }
            result.entries.push_back(std::move(entry));
        }
        CheckArchiveRelease(doc, root.string(), names, exePath, options, result);
    } catch (const CError& e) {
        result.error = e.GetMessage();
    } catch (const std::bad_alloc&) {
        result.error = CError(archive, "Out of memory").GetMessage();
    } catch (const std::exception& e) {
        result.error = archive + " : " + e.what();
    }
    return result;
}
