// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The document's inputs and the automatic package search. Paths are
// compared ignoring case.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "foundation/Text.h"
#include "platform/CanonicalPath.h"
#include "platform/PathParts.h"
#include "project/McDependencies.h"
#include "project/McDoc.h"
#include "project/McFolderIndex.h"

bool CMcDoc::HasInput(std::string_view path) const {
    return inputPaths_.contains(StrLowerCopy(path));
}

void CMcDoc::IndexInputs() {
    inputPaths_.clear();
    for (const CMcInput& in : inputs_) inputPaths_.insert(StrLowerCopy(in.GetFile().GetPath()));
    {
        const std::lock_guard lock(inputFilesMutex_);
        inputFiles_.clear();
        inputFilesReady_ = false;
    }
    searchedInputs_ = 0;
}

const std::unordered_multimap<std::string, std::string>& CMcDoc::InputFiles() const {
    const std::lock_guard lock(inputFilesMutex_);
    if (!inputFilesReady_) {
        inputFiles_.clear();
        for (const CMcInput& in : inputs_)
            inputFiles_.emplace(CanonicalKey(in.GetFile().GetPath()), in.GetFile().GetPath());
        inputFilesReady_ = true;
    }
    return inputFiles_;
}

std::optional<std::string> CMcDoc::GetSameInput(std::string_view path) const {
    if (HasInput(path)) return GetInput(path).GetName();
    const auto& files = InputFiles();
    const auto same = files.find(CanonicalKey(path));
    if (same == files.end()) return std::nullopt;
    return same->second;
}

CMcInput CMcDoc::GetInput(std::string_view path) const {
    for (const CMcInput& in : inputs_)
        if (in.IsSameInput(path)) return in;
    return CMcInput();
}

CMcInput CMcDoc::GetMapInput() const {
    for (const CMcInput& in : inputs_)
        if (in.GetFileType().GetPaneLevel()) return in;
    return CMcInput();
}

bool CMcDoc::IsDenied(std::string_view path) const {
    const std::string base = CPathParts(path).GetBase();
    return std::any_of(denyList_.begin(), denyList_.end(), [&](const CMcString& deny) {
        return deny.GetSelect() && StrEqualNoCase(deny.Get(), base);
    });
}

void CMcDoc::AddInput(const std::string& path) {
    if (HasInput(path) || IsDenied(path)) return;
    std::string key = CanonicalKey(path);
    if (InputFiles().contains(key)) return;
    std::optional<CMcFileType> type = DetectFileType(path);
    if (!type) return;
    inputs_.emplace_back(path, *type, true);
    inputPaths_.insert(StrLowerCopy(path));
    inputFiles_.emplace(std::move(key), path);  // the map is ready: InputFiles made it
    // What earlier searches did still stands; the search goes on from here.
    TouchSetting();
}

void CMcDoc::AddInputAs(const std::string& path, const CMcFileType& type, bool select,
                        std::optional<std::string> ownTargetDir) {
    if (HasInput(path)) return;
    std::string key = CanonicalKey(path);
    if (InputFiles().contains(key)) return;
    inputs_.emplace_back(path, type, select);
    inputs_.back().SetOwnTargetDir(std::move(ownTargetDir));
    inputPaths_.insert(StrLowerCopy(path));
    inputFiles_.emplace(std::move(key), path);
    TouchSetting();
}

void CMcDoc::RemoveInput(std::string_view pathView) {
    // The path may be the name of an input that is about to go.
    const std::string path(pathView);
    if (!HasInput(path)) return;
    std::erase_if(inputs_, [&](const CMcInput& in) { return in.IsSameInput(path); });
    inputPaths_.erase(StrLowerCopy(path));
    std::erase_if(inputFiles_, [&](const auto& entry) { return StrEqualNoCase(entry.second, path); });
    Touch();
}

namespace {

// The names of the packages a file imports; none when it cannot be read.
std::vector<std::string> ImportedPackages(const std::string& path) {
    try {
        return ReadImportedPackages(path);
    } catch (...) {
        return {};
    }
}

// How often the search publishes its progress: every so many lookups.
constexpr int kProgressStep = 256;

// When a file or folder last changed, and its size; -1 when it is gone.
std::pair<std::int64_t, std::int64_t> Stamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {-1, -1};
    return {static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            static_cast<std::int64_t>(st.st_size)};
}

}  // namespace

std::vector<std::pair<std::int64_t, std::int64_t>> CMcDoc::SearchStamps(std::size_t inputs) const {
    // A file added to or removed from a search path changes the folder's
    // time; an input rewritten may import other packages now.
    std::vector<std::pair<std::int64_t, std::int64_t>> stamps;
    for (const CMcString& path : paths_)
        if (path.GetSelect()) stamps.push_back(Stamp(path.Get()));
    for (std::size_t i = 0; i < inputs && i < inputs_.size(); ++i)
        stamps.push_back(Stamp(inputs_[i].GetName()));
    return stamps;
}

void CMcDoc::SearchPackages() {
    // Ends the job on every way out, a failure included.
    struct SFinish {
        CMcDoc& doc;
        ~SFinish() {
            CCpuLock lock(doc.progressLock_);
            doc.progressText_.clear();
            doc.finished_ = true;
        }
    };
    {
        CCpuLock lock(progressLock_);
        progressTotal_ = 0;
        progressPosition_ = 0;
        finished_ = false;
    }
    SFinish finish{*this};

    // Each selected search path is listed once, when first needed.
    std::vector<std::optional<CMcFolderIndex>> folders(paths_.size());
    std::unordered_set<std::string> denied;  // lower-case active deny entries
    for (const CMcString& deny : denyList_)
        if (deny.GetSelect()) denied.insert(StrLowerCopy(deny.Get()));
    int selectedPaths = 0;
    for (const CMcString& searchPath : paths_) selectedPaths += searchPath.GetSelect() ? 1 : 0;

    std::string key;  // lower-case file name looked up
    int looked = 0;   // lookups since the progress was last published
    auto publish = [&](const std::string& text) {
        CCpuLock lock(progressLock_);
        progressPosition_ += looked;
        progressText_ = text;
        looked = 0;
    };

    // The list grows while it is walked: added packages are searched in turn.
    // Inputs before the first unsearched one were searched before, unless a
    // search path or one of them changed on disk since.
    if (searchedInputs_ > 0 && SearchStamps(searchedInputs_) != searchStamps_) searchedInputs_ = 0;
    std::size_t i = std::min(searchedInputs_, inputs_.size());
    for (; i < inputs_.size(); ++i) {
        if (IsCancelRequested()) break;
        // A copy: adding inputs moves the list's elements.
        const CMcInput input = inputs_[i];
        if (!input.GetSelect()) continue;
        const CMcFileType& type = input.GetFileType();
        if (!type.GetAutoSearch()) continue;
        const std::vector<std::string> packages = ImportedPackages(input.GetName());
        if (packages.empty()) continue;
        {
            CCpuLock lock(progressLock_);
            const std::size_t lookups = packages.size() * static_cast<std::size_t>(selectedPaths);
            progressTotal_ = static_cast<int>(std::min<std::size_t>(progressTotal_ + lookups, INT32_MAX));
        }
        const std::vector<std::string> suffixes = SplitSuffixes(type.GetSuffixes());
        std::vector<std::string> lowerSuffixes;
        for (const std::string& suffix : suffixes) lowerSuffixes.push_back(StrLowerCopy(suffix));
        std::vector<std::string> lowerPackages;
        lowerPackages.reserve(packages.size());
        for (const std::string& package : packages) lowerPackages.push_back(StrLowerCopy(package));

        for (std::size_t p = 0; p < paths_.size() && !IsCancelRequested(); ++p) {
            if (!paths_[p].GetSelect()) continue;
            if (!folders[p]) folders[p].emplace(paths_[p].Get());
            const CMcFolderIndex& folder = *folders[p];
            for (std::size_t k = 0; k < packages.size(); ++k) {
                if (++looked == kProgressStep) {
                    publish(packages[k]);
                    if (IsCancelRequested()) break;
                }
                const std::string& package = packages[k];
                // A denied name is never added, and a name from a downloaded
                // file must name a file inside the search path.
                if (denied.contains(lowerPackages[k]) || !IsPlainPackageName(package)) continue;
                for (std::size_t s = 0; s < suffixes.size(); ++s) {
                    // Most names are in no folder: the key is made in place.
                    key.assign(lowerPackages[k]).append(lowerSuffixes[s]);
                    if (!folder.HasLower(key)) continue;
                    const std::optional<std::string> file = folder.Find(package + suffixes[s], key);
                    if (!file) continue;
                    const std::size_t before = inputs_.size();
                    AddInput(*file);
                    if (inputs_.size() > before) {
                        publish(*file);
                        break;
                    }
                }
            }
        }
        // A cancelled search leaves the input it was at to the next one.
        if (IsCancelRequested()) break;
    }
    publish({});
    searchedInputs_ = i;
    searchStamps_ = SearchStamps(i);
}
