// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "packaging/ServerCheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "archive/ZipNotification.h"
#include "foundation/Error.h"
#include "foundation/Text.h"
#include "project/McDoc.h"
#include "unreal/UnFile.h"

namespace fs = std::filesystem;

namespace {

// Gathers the findings on a game server into one SMcServerCheck, which the helpers here fill by
// reference. CheckServer has the package set chosen first, since the other steps read check.set:
// the release check of its packages, the search for altered game files and the comparison with the
// redirect folder. Findings are appended in that order and then sorted by severity. The download
// lists are built last, by following the import paths stored in the set.
std::string FileName(const std::string& path) {
    // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole string is returned.
    return path.substr(path.rfind('/') + 1);
}

// The release check of the packages clients download, as one release.
void CheckPackages(SMcServerCheck& check, const CStockData& stock, const std::string& exePath) {
    CMcDoc doc;
    doc.LoadDefaults(exePath);
    // Only the server's own folders answer for imports.
    std::vector<std::string> paths;
    // The paths are copied out first, so that RemovePath is not called while the result of
    // GetPaths is being walked.
    for (const CMcString& path : doc.GetPaths()) paths.push_back(path.Get());
    for (const std::string& path : paths) doc.RemovePath(path);
    for (const SMcServerPackage& package : check.set.packages) doc.AddInput(package.path);
    SMcCheckOptions options;
    options.stock = &stock;
    options.install = &check.set.install;
    // Only findings about packages that are missing, lack an object or are bad are passed on; the
    // release check's other kinds are dropped here.
    for (const SMcFinding& f : CheckReleaseOf(doc, options).findings) {
        if (f.kind != EMcFindingKind::MissingPackage && f.kind != EMcFindingKind::MissingObject &&
            f.kind != EMcFindingKind::BadPackage)
            continue;
        check.findings.push_back(
            {f.severity, FindingKindName(f.kind), f.files.empty() ? "" : f.files.front(), f.package, f.text});
    }
}

// Files of the server's paths named like the game's own that match none of
// its known versions.
void CheckGameFiles(SMcServerCheck& check, const CGameStock& stock) {
    for (const std::string& folder : check.set.install.Folders()) {
        std::error_code ec;
        std::vector<std::string> files;
        // With ec, a folder that cannot be opened gives an empty range instead of an exception, so
        // it adds no findings.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
            if (entry.is_regular_file(ec) && stock.HasFile(entry.path().filename().string()) &&
                // The game's ini and text files are the server's own to change.
                IsPackageName(entry.path().filename().string()))
                files.push_back(entry.path().string());
        // Directory order is unspecified; sorting keeps the findings in the same order from run to
        // run.
        std::sort(files.begin(), files.end());
        for (const std::string& path : files) {
            // The guid stays empty when the file cannot be read as a package. Match is still
            // asked, so a damaged file can be reported too.
            std::string guid;
            try {
                guid = CUnFile(path).GetGuid();
            } catch (const CError&) {
            }
            // Any result but Other counts as a known version. When Match throws, nothing is known
            // about the file, and it is passed over without a finding.
            try {
                if (stock.Match(path, guid) != EStockMatch::Other) continue;
            } catch (const CError&) {
                continue;
            }
            check.findings.push_back({EMcSeverity::Error, "modifiedGameFile", path, "",
                                      path + ": one of the game's own files, but none of its versions: its "
                                             "clients get a version mismatch"});
        }
    }
}

// Plans a sync as a dry run and turns its steps into findings, so the folder is judged by the same
// rules that a real sync applies. The dry run returns before it uses n, which is there only
// because the call needs one.
void CheckRedirectFolder(SMcServerCheck& check, const std::string& folder) {
    SMcServerOptions options;
    options.redirect.folder = folder;
    options.dryRun = true;
    CZipNotification n;
    const SMcServerResult result = SyncServerRedirect(check.set, options, n);
    if (result.error) {
        check.findings.push_back(
            {EMcSeverity::Error, "redirectFolder", folder, "", result.error->GetMessage()});
        // A failed plan may hold steps for only some of the packages, so comparing the folder with
        // it would call good files foreign.
        return;
    }
    // The state file lies in the folder without being the output of a step, so it has to be known
    // from the start.
    std::unordered_set<std::string> known{kServerStateName};
    for (const SMcServerStep& step : result.steps) {
        // Outputs of every step count as known, stale ones included, so a file reported as stale
        // is not reported as foreign as well.
        known.insert(FileName(step.output));
        if (step.action == EMcServerAction::Write)
            check.findings.push_back({EMcSeverity::Warning, "outOfStep", step.output, FileName(step.input),
                                      step.output + ": to be written (" + step.why + ")"});
        else if (step.action == EMcServerAction::Stale)
            check.findings.push_back(
                {EMcSeverity::Warning, "staleRedirectFile", step.output, "", step.output + ": " + step.why});
    }
    std::error_code ec;
    std::vector<std::string> foreign;
    // Every entry is looked at, subfolders included, and names are compared with their case.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (!known.count(entry.path().filename().string())) foreign.push_back(entry.path().string());
    std::sort(foreign.begin(), foreign.end());
    for (const std::string& path : foreign)
        check.findings.push_back({EMcSeverity::Warning, "foreignRedirectFile", path, "",
                                  path + ": not written by this program for this server"});
}

// The packages a client downloads for the roots: each root, then what it
// imports, depth first, each package once.
std::vector<SMcMapDownload::SItem> DownloadsOf(const std::vector<const SMcServerPackage*>& roots,
                                               const std::unordered_map<std::string, const SMcServerPackage*>& byPath,
                                               const std::optional<std::string>& redirect) {
    std::vector<SMcMapDownload::SItem> items;
    std::unordered_set<std::string> seen;
    // The stack is filled in reverse so that the first root is popped first. With roots A and B,
    // where A imports C and D, the stack goes from B, A to B, D, C, and the result is A, C, D, B.
    std::vector<const SMcServerPackage*> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        const SMcServerPackage* p = stack.back();
        stack.pop_back();
        // A package is marked when popped, not when pushed, so it may wait on the stack twice. The
        // second pop is skipped here, which also ends circular imports.
        if (!seen.insert(p->path).second) continue;
        SMcMapDownload::SItem item{p->path, p->size, std::nullopt};
        if (redirect) {
            const auto version = RedirectPackageVersionOf(p->path);
            struct stat st {};
            const std::string output =
                *redirect + "/" + RedirectFileName(p->nameExt, RedirectFormatOf(version.value_or(0)));
            // Without a readable version the name built above rests on the fallback 0, so the file
            // is not looked up and compressed stays empty.
            if (version && ::stat(output.c_str(), &st) == 0) item.compressed = static_cast<std::uint64_t>(st.st_size);
        }
        items.push_back(std::move(item));
        // Pushed in reverse for the same reason as the roots: the first import ends up on top.
        for (auto it = p->imports.rbegin(); it != p->imports.rend(); ++it)
            if (auto found = byPath.find(*it); found != byPath.end()) stack.push_back(found->second);
    }
    return items;
}

// The maps and lists here point into check.set.packages, so that vector must not change while they
// are in use. DownloadsOf starts afresh for each map, so a package that two maps share is listed
// under both.
void ListDownloads(SMcServerCheck& check, const std::optional<std::string>& redirect) {
    std::unordered_map<std::string, const SMcServerPackage*> byPath;
    for (const SMcServerPackage& p : check.set.packages) byPath[p.path] = &p;
    std::vector<const SMcServerPackage*> serverPackages;
    for (const SMcServerPackage& p : check.set.packages)
        if (p.reason == "ServerPackages") serverPackages.push_back(&p);
    check.serverPackages.packages = DownloadsOf(serverPackages, byPath, redirect);
    for (const SMcServerPackage& map : check.set.packages)
        if (map.reason == "map") check.maps.push_back({map.path, DownloadsOf({&map}, byPath, redirect)});
}

}  // namespace

SMcServerCheck CheckServer(const SGameInstall& install, const CStockData& stock, const std::string& exePath,
                           const std::optional<std::string>& redirect) {
    SMcServerCheck check;
    check.set = ChooseServerPackages(install, stock);
    CheckPackages(check, stock, exePath);
    // Missing entries whose referrer is a package file are passed over here; the release check
    // looks at the imports of packages.
    for (const SMcServerMissing& m : check.set.missing)
        if (m.referrer == "ServerPackages")
            check.findings.push_back({EMcSeverity::Error, "missingServerPackage", install.ini, m.package,
                                      m.package + ": in ServerPackages, but no package of that name in the "
                                                  "server's paths"});
    CheckGameFiles(check, stock.Of(install.game));
    if (redirect) CheckRedirectFolder(check, *redirect);
    // A stable sort keeps the order in which the checks ran within one severity.
    std::stable_sort(
        check.findings.begin(), check.findings.end(),
        [](const SMcServerFinding& a, const SMcServerFinding& b) { return a.severity < b.severity; });
    ListDownloads(check, redirect);
    return check;
}
