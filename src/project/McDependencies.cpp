// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "project/McDependencies.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>

#include "foundation/Error.h"
#include "foundation/Text.h"
#include "platform/PathParts.h"
#include "project/McDoc.h"
#include "unreal/UnFile.h"
#include "unreal/UnUtils.h"

namespace {

// A regular file, through links: a folder, pipe or device named like a
// package does not answer for it.
bool IsRegularFile(const std::string& path) {
    // The error_code overload does not throw: a path that does not exist or cannot be queried
    // answers false, like a folder does.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// The type's own suffixes replace the given extensions as a whole; the two lists are not merged.
// Their order matters, since FindIn tries them one after the other in each folder.
std::vector<std::string> ImportSuffixes(const CMcInput& input, const std::vector<std::string>& extensions) {
    std::vector<std::string> suffixes = SplitSuffixes(input.GetFileType().GetSuffixes());
    return suffixes.empty() ? extensions : suffixes;
}

bool IsPackageFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char magic[4] = {};
    // A file that cannot be opened and one shorter than four bytes both fail this read and count
    // as no package. Only the signature is looked at, so a file that passes may still fail in
    // ReadImportedPackages.
    if (!in.read(reinterpret_cast<char*>(magic), sizeof magic)) return false;
    // The signature is stored little-endian, so the bytes are converted before the comparison with
    // the host's number.
    return LeToHost32(magic) == CUnFile::kSignature;
}

bool IsPackageInput(const CMcInput& input) {
    const CMcFileType& type = input.GetFileType();
    // The type's flags decide first; the extension is looked at only when neither is set.
    if (type.GetPaneUnreal() || type.GetAutoSearch()) return true;
    const std::vector<std::string> all = DefaultPackageExtensions(EGame::Unknown);
    const std::string ext = input.GetFile().GetExt();
    return std::any_of(all.begin(), all.end(), [&](const std::string& e) { return StrEqualNoCase(ext, e); });
}

// Everything Resolve needs from the document is gathered here: the inputs by lower-case base name,
// the deny entries that count and the folder listings. Later changes of the document do not reach
// a resolver already made.
CMcPackageResolver::CMcPackageResolver(const CMcDoc& doc, const SMcResolveOptions& options) {
    // The game's search order first, then every other package extension.
    extensions_ = options.install && options.install->game == options.game
                      ? options.install->PackageExtensions()
                      : DefaultPackageExtensions(options.game);
    // Appending keeps the game's own extensions at the lowest positions, and the position serves
    // as the rank below. An extension of another game is therefore still accepted, but loses to
    // the game's own.
    for (const std::string& ext : DefaultPackageExtensions(EGame::Unknown))
        if (std::find(extensions_.begin(), extensions_.end(), ext) == extensions_.end())
            extensions_.push_back(ext);
    // A smaller rank means the game looks for that extension earlier; no rank means the extension
    // is no package extension at all.
    const auto rankOf = [&](const std::string& ext) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < extensions_.size(); ++i)
            if (StrEqualNoCase(extensions_[i], ext)) return i;
        return std::nullopt;
    };
    for (const CMcInput& input : doc.GetInputs()) {
        // Only a package file answers for an imported name: the .int or
        // .ini beside a code package does not.
        const CPathParts parts(input.GetName());
        const std::optional<std::size_t> rank = rankOf(parts.GetExt());
        if (!rank) continue;
        const bool inRelease = options.allInputs || input.GetSelect();
        const SInput entry{input.GetName(), inRelease, *rank};
        // Lower-casing the key makes "Foo.u" and "foo.utx" compete for one name. try_emplace
        // leaves an existing entry alone, so the choice between the two is made below.
        auto [it, added] = inputs_.try_emplace(StrLowerCopy(parts.GetBase()), entry);
        if (added) continue;
        // An input in the release answers for its name before one left out;
        // of two, the one the game finds first.
        const SInput& old = it->second;
        // With .u at rank 0 and .utx at rank 1, a checked Foo.utx replaces an unchecked Foo.u,
        // while of two checked ones Foo.u stays or takes over. On equal rank the earlier input in
        // the project keeps the name.
        if ((inRelease && !old.inRelease) || (inRelease == old.inRelease && entry.rank < old.rank))
            it->second = entry;
    }
    const bool byGame = options.stock && options.game != EGame::Unknown;
    // Only a pointer is kept, so the stock data passed in the options must outlive the resolver.
    if (byGame) stock_ = &options.stock->Of(options.game);
    for (const CMcString& deny : doc.GetDenyList()) {
        if (!deny.GetSelect()) continue;
        // A deny entry that is another game's own package only does not make
        // it this game's.
        if (byGame) {
            const std::vector<EGame> games = options.stock->GamesOf(deny.Get());
            // A name that no game's stock lists gives an empty vector and still counts as denied.
            // One listed for other games only is skipped, and one shared with the release's game
            // is kept.
            if (!games.empty() && std::find(games.begin(), games.end(), options.game) == games.end())
                continue;
        }
        denied_.insert(StrLowerCopy(deny.Get()));
    }
    // Project order is kept because FindIn returns the first hit, so moving a path up in the
    // document changes which copy is found.
    for (const CMcString& path : doc.GetPaths())
        if (path.GetSelect()) searchPaths_.emplace_back(path.Get());
    for (const std::string& folder : options.installedFolders) installed_.emplace_back(folder);
}

bool CMcPackageResolver::IsGameOwn(const std::string& package) const {
    // Without stock data stock_ is null and the deny entries alone decide.
    return (stock_ && stock_->HasPackage(package)) || denied_.contains(StrLowerCopy(package));
}

std::optional<std::string> CMcPackageResolver::FindIn(const std::vector<CMcFolderIndex>& folders,
                                                      const std::string& package,
                                                      const std::vector<std::string>& suffixes) const {
    // The name comes out of a package file and is about to become part of a file name, so one that
    // is not plain is treated as not found.
    if (!IsPlainPackageName(package)) return std::nullopt;
    const std::vector<std::string>& list = suffixes.empty() ? extensions_ : suffixes;
    // Folders are the outer loop: with suffixes .u and .utx, a Foo.utx in the first folder wins
    // over a Foo.u in the second. A candidate that is no regular file or no package does not end
    // the search; the next suffix or folder is tried.
    for (const CMcFolderIndex& folder : folders)
        for (const std::string& suffix : list)
            if (auto path = folder.Find(package + suffix);
                path && IsRegularFile(*path) && IsPackageFile(*path))
                return path;
    return std::nullopt;
}

// Walks the same folders and suffixes as FindIn, but collects every entry that passedBy accepts
// instead of stopping at the first. The two must build the candidate names alike, or the report
// would name files that Resolve never considered.
std::vector<std::string> CMcPackageResolver::InSearchPaths(const std::string& package,
                                                           const std::vector<std::string>& suffixes,
                                                           bool (*passedBy)(const std::string&)) const {
    std::vector<std::string> others;
    if (!IsPlainPackageName(package)) return others;
    for (const CMcFolderIndex& folder : searchPaths_)
        for (const std::string& suffix : suffixes.empty() ? extensions_ : suffixes)
            if (auto path = folder.Find(package + suffix); path && passedBy(*path))
                others.push_back(std::move(*path));
    return others;
}

std::vector<std::string> CMcPackageResolver::NotFiles(const std::string& package,
                                                      const std::vector<std::string>& suffixes) const {
    return InSearchPaths(package, suffixes, [](const std::string& path) { return !IsRegularFile(path); });
}

std::vector<std::string> CMcPackageResolver::NotPackages(const std::string& package,
                                                         const std::vector<std::string>& suffixes) const {
    // IsRegularFile has to come first: IsPackageFile opens the path, and opening a pipe can block.
    // It also keeps the result apart from that of NotFiles.
    return InSearchPaths(package, suffixes,
                         [](const std::string& path) { return IsRegularFile(path) && !IsPackageFile(path); });
}

// The first source that knows the name wins, in the order inputs, game, search paths, installed
// folders. An unchecked input therefore gives Unchecked even when a search path holds the same
// package.
SMcImport CMcPackageResolver::Resolve(const std::string& package,
                                      const std::vector<std::string>& suffixes) const {
    SMcImport result{package, EMcImportState::Missing, {}};
    const std::string lower = StrLowerCopy(package);
    // Inputs are matched by base name only; the importer's suffixes play no part until the folders
    // are searched.
    if (auto it = inputs_.find(lower); it != inputs_.end()) {
        result.state = it->second.inRelease ? EMcImportState::InRelease : EMcImportState::Unchecked;
        result.path = it->second.path;
    } else if (IsGameOwn(package)) {
        result.state = EMcImportState::GameOwn;
    } else if (auto found = FindIn(searchPaths_, package, suffixes)) {
        result.state = EMcImportState::Found;
        result.path = *found;
    } else if (auto installed = FindIn(installed_, package, {})) {
        result.state = EMcImportState::Installed;
        result.path = *installed;
    }
    return result;
}

namespace {

// No package nests groups this deep; a longer chain is a loop.
constexpr int kMaxDepth = 64;

}  // namespace

// Object references are signed: a negative one names import ~n (-1 is import 0), a positive one
// export n - 1, and 0 means no outer object. Both loops build a path by following the outer
// references and putting each group in front.
SMcPackageObjects ReadPackageObjects(const CUnUtils& package) {
    const CUnNameTable& names = package.GetNameTable();
    const CUnImportTable& imports = package.GetImportTable();
    const CUnExportTable& exports = package.GetExportTable();
    const auto name = [&](std::int32_t index) { return names.GetName(static_cast<dword_t>(index)); };
    const auto core = static_cast<std::int32_t>(names.FindName("core"));
    const auto packageClass = static_cast<std::int32_t>(names.FindName("package"));
    SMcPackageObjects objects;
    for (dword_t i = 0; i < imports.GetCount(); ++i) {
        const CUnImport entry = imports.GetImport(i);
        // Packages and their groups are no objects of their own.
        if (entry.GetClassPackage() == core && entry.GetClassName() == packageClass) continue;
        std::string path(name(entry.GetObjectName()));
        std::int32_t outer = entry.GetPackage();
        int depth = 0;
        // Only imports inside an imported package are objects of another file.
        for (; outer < 0 && depth < kMaxDepth; ++depth) {
            // For texture T in group G of package P, with P as import 0 and G as import 1, T's
            // outer is -2. That leads to G, giving "G.T", and G's outer -1 leads to P, where the
            // walk stops.
            const CUnImport parent = imports.GetImport(static_cast<dword_t>(~outer));
            // The outermost package ends the walk before its name is added, as it is stored in a
            // field of its own; outer still refers to it afterwards.
            if (parent.GetPackage() == 0) break;
            path.insert(0, std::string(name(parent.GetObjectName())) + ".");
            outer = parent.GetPackage();
        }
        // Skips an import with no outer, one whose chain leads to an export, and one whose chain
        // did not end within kMaxDepth links. What remains has a negative outer, so ~outer is a
        // valid way to name the import.
        if (outer >= 0 || depth == kMaxDepth) continue;
        const CUnImport top = imports.GetImport(static_cast<dword_t>(~outer));
        objects.imports.push_back({std::string(name(top.GetObjectName())), std::move(path),
                                   std::string(name(entry.GetClassName()))});
    }
    for (dword_t i = 0; i < exports.GetCount(); ++i) {
        const CUnExport entry = exports.GetExport(i);
        // Export paths are built in lower case, while import paths keep the importer's spelling;
        // an import path must be lower-cased before it is looked up in exports.
        std::string path(names.GetLowerName(static_cast<dword_t>(entry.GetObjectName())));
        std::int32_t outer = entry.GetPackage();
        // An export chain that loops is cut after kMaxDepth links, and the path built so far is
        // still recorded.
        for (int depth = 0; outer > 0 && depth < kMaxDepth; ++depth) {
            const CUnExport parent = exports.GetExport(static_cast<dword_t>(outer - 1));
            path.insert(0,
                        std::string(names.GetLowerName(static_cast<dword_t>(parent.GetObjectName()))) + ".");
            outer = parent.GetPackage();
        }
        objects.exports.insert(std::move(path));
    }
    return objects;
}

std::vector<std::string> ReadImportedPackages(const std::string& path) {
    std::vector<std::string> names;
    // Exceptions of the reader pass to the caller; FindMissingPackages turns them into unreadable
    // entries.
    for (const unr_package_s& package : CUnUtils(path).GetPackages()) names.emplace_back(package.name);
    return names;
}

SMcDependencyReport FindMissingPackages(const CMcDoc& doc, const SMcResolveOptions& options) {
    const CMcPackageResolver resolver(doc, options);
    SMcDependencyReport report;
    // Holds positions rather than pointers, because report.missing may move its elements when it
    // grows.
    std::map<std::string, std::size_t> index;  // lower-case name -> entry of report.missing
    for (const CMcInput& input : doc.GetInputs()) {
        if (!(options.allInputs || input.GetSelect()) || !IsPackageInput(input)) continue;
        std::vector<std::string> packages;
        // A failure concerns this input alone: it is noted with its reason and the loop goes on,
        // so one damaged file does not hide what the others lack.
        try {
            packages = ReadImportedPackages(input.GetName());
        } catch (const CError& e) {
            report.unreadable.push_back({input.GetName(), e.GetMessage()});
            continue;
        } catch (const std::bad_alloc&) {
            report.unreadable.push_back({input.GetName(), "Out of memory"});
            continue;
        } catch (const std::exception& e) {
            report.unreadable.push_back({input.GetName(), e.what()});
            continue;
        }
        // The suffixes belong to the importer, so the same package may be found for one input and
        // be missing for another.
        const std::vector<std::string> suffixes = ImportSuffixes(input, resolver.Extensions());
        for (const std::string& package : packages) {
            const SMcImport found = resolver.Resolve(package, suffixes);
            // Installed is reported along with Missing: the user has the package, but the release
            // does not carry it.
            if (found.state != EMcImportState::Missing && found.state != EMcImportState::Installed) continue;
            // The size before the push is the position the new entry will get. "Foo" and "foo"
            // share one entry, spelt as first met, and its lists of passed-by files come from the
            // first importer's suffixes.
            auto [it, added] = index.emplace(StrLowerCopy(package), report.missing.size());
            if (added)
                report.missing.push_back({package, {}, resolver.NotFiles(package, suffixes),
                                          resolver.NotPackages(package, suffixes),
                                          found.state == EMcImportState::Installed ? found.path : ""});
            std::vector<std::string>& importers = report.missing[it->second].importers;
            // Inputs are handled one after the other, so a repeat by the same input can only be
            // the last importer; comparing with back() is enough.
            if (importers.empty() || importers.back() != input.GetName())
                importers.push_back(input.GetName());
        }
    }
    return report;
}
