// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "project/McDependencies.h"

#include <map>

#include "foundation/Error.h"
#include "foundation/Text.h"
#include "platform/PathParts.h"
#include "project/McDoc.h"
#include "unreal/UnUtils.h"

// Sorts imported package names by where they come from. The resolver's constructor takes a
// snapshot of the document's inputs, active deny entries and selected folders, and Resolve asks
// these in a fixed order where the first hit decides. FindMissingPackages makes one resolver,
// reads the imports of each input it follows and keeps the names that resolve to Missing. Later
// changes to the document do not reach a resolver already made, so a new one is needed after them.
CMcPackageResolver::CMcPackageResolver(const CMcDoc& doc, bool allInputs,
                                       const std::vector<std::string>& installedFolders) {
    for (const CMcInput& input : doc.GetInputs()) {
        const bool inRelease = allInputs || input.GetSelect();
        // try_emplace leaves an existing entry alone: Foo.u and foo.utx share the key "foo", and
        // the first one listed stays unless the rule below replaces it.
        auto [it, added] = inputs_.try_emplace(StrLowerCopy(CPathParts(input.GetName()).GetBase()),
                                               SInput{input.GetName(), inRelease});
        // An input in the release answers for its name before one left out.
        if (!added && inRelease && !it->second.inRelease) it->second = {input.GetName(), true};
    }
    for (const CMcString& deny : doc.GetDenyList())
        if (deny.GetSelect()) denied_.insert(StrLowerCopy(deny.Get()));
    for (const CMcString& path : doc.GetPaths())
        if (path.GetSelect()) searchPaths_.emplace_back(path.Get());
    for (const std::string& folder : installedFolders) installed_.emplace_back(folder);
}

std::optional<std::string> CMcPackageResolver::FindIn(const std::vector<CMcFolderIndex>& folders,
                                                      const std::string& package,
                                                      const std::vector<std::string>& suffixes) {
    // Package names come out of the files read and become part of a file name here; one that fails
    // this test counts as not found.
    if (!IsPlainPackageName(package)) return std::nullopt;
    // Folder order outranks suffix order: with folders A and B and suffixes .u and .utx, A/Foo.utx
    // is returned before B/Foo.u.
    for (const CMcFolderIndex& folder : folders)
        for (const std::string& suffix : suffixes)
            if (auto path = folder.Find(package + suffix)) return path;
    return std::nullopt;
}

SMcImport CMcPackageResolver::Resolve(const std::string& package, const std::vector<std::string>& suffixes) const {
    SMcImport result{package, EMcImportState::Missing, {}};
    const std::string lower = StrLowerCopy(package);
    // Inputs are asked before the deny list, so a denied name that is also an unchecked input
    // gives Unchecked, not GameOwn. Folders are looked at last, when neither table knows the name.
    if (auto it = inputs_.find(lower); it != inputs_.end()) {
        result.state = it->second.inRelease ? EMcImportState::InRelease : EMcImportState::Unchecked;
        result.path = it->second.path;
    } else if (denied_.contains(lower)) {
        result.state = EMcImportState::GameOwn;
    } else if (auto found = FindIn(searchPaths_, package, suffixes)) {
        result.state = EMcImportState::Found;
        result.path = *found;
    } else if (auto installed = FindIn(installed_, package, suffixes)) {
        result.state = EMcImportState::Installed;
        result.path = *installed;
    }
    return result;
}

std::vector<std::string> ReadImportedPackages(const std::string& path) {
    std::vector<std::string> names;
    for (const unr_package_s& package : CUnUtils(path).GetPackages()) names.emplace_back(package.name);
    return names;
}

SMcDependencyReport FindMissingPackages(const CMcDoc& doc) {
    const CMcPackageResolver resolver(doc);
    SMcDependencyReport report;
    std::map<std::string, std::size_t> index;  // lower-case name -> entry of report.missing
    for (const CMcInput& input : doc.GetInputs()) {
        const CMcFileType& type = input.GetFileType();
        if (!input.GetSelect() || !type.GetAutoSearch()) continue;
        std::vector<std::string> packages;
        // An input that cannot be read is noted and passed over, so one broken file does not hide
        // what the others lack.
        try {
            packages = ReadImportedPackages(input.GetName());
        } catch (const CError& e) {
            report.unreadable.push_back({input.GetName(), e.GetMessage()});
            continue;
        }
        const std::vector<std::string> suffixes = SplitSuffixes(type.GetSuffixes());
        for (const std::string& package : packages) {
            if (resolver.Resolve(package, suffixes).state != EMcImportState::Missing) continue;
            // The size before the push is the index the new entry will get. The first missing
            // "Foo" is stored with 0 and then pushed to slot 0; a later "foo" finds that 0 and
            // only adds its importer.
            auto [it, added] = index.emplace(StrLowerCopy(package), report.missing.size());
            if (added) report.missing.push_back({package, {}});
            std::vector<std::string>& importers = report.missing[it->second].importers;
            // Looking at the last importer is enough, because all names of one input are handled
            // before the next input. A file importing both "Foo" and "FOO" is thus listed once.
            if (importers.empty() || importers.back() != input.GetName()) importers.push_back(input.GetName());
        }
    }
    return report;
}
