// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The document's inputs and the automatic package search. Paths are
// compared ignoring case.
#include "project/McDoc.h"

#include <algorithm>
#include <dirent.h>
#include <map>
#include <vector>

#include "foundation/Text.h"
#include "platform/FileStatus.h"
#include "platform/PathParts.h"
#include "unreal/UnUtils.h"

bool CMcDoc::HasInput(std::string_view path) const {
    return inputPaths_.contains(StrLowerCopy(path));
}

void CMcDoc::IndexInputs() {
    inputPaths_.clear();
    for (const CMcInput& in : inputs_) inputPaths_.insert(StrLowerCopy(in.GetFile().GetPath()));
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
    std::optional<CMcFileType> type = DetectFileType(path);
    if (!type) return;
    inputs_.emplace_back(path, *type, true);
    inputPaths_.insert(StrLowerCopy(path));
    Touch();
}

void CMcDoc::RemoveInput(std::string_view pathView) {
    // The path may be the name of an input that is about to go.
    const std::string path(pathView);
    if (!HasInput(path)) return;
    std::erase_if(inputs_, [&](const CMcInput& in) { return in.IsSameInput(path); });
    inputPaths_.erase(StrLowerCopy(path));
    Touch();
}

namespace {

// The names of the packages a file imports; none when it cannot be read.
std::vector<std::string> ImportedPackages(const std::string& path) {
    std::vector<std::string> names;
    try {
        CUnUtils utils(path);
        for (const unr_package_s& package : utils.GetPackages()) names.emplace_back(package.name);
    } catch (...) {
        names.clear();
    }
    return names;
}

// A package name comes from a downloaded file: the file name made from it
// must name a file inside the search path.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The suffixes of a type's suffix text: each runs from a "." up to the next
// ".", a blank or control byte, or the end; text before the first "." and
// between a suffix's end and the next "." is skipped. '.u.utx' gives '.u'
// and '.utx'; 'u,.utx' gives '.utx'.
std::vector<std::string> SplitSuffixes(const std::string& text) {
    std::vector<std::string> suffixes;
    auto isStop = [](char c) {
        const signed char s = static_cast<signed char>(c);
        return c == '.' || (s >= 0 && s <= 32);
    };
    std::size_t pos = text.find('.');
    while (pos < text.size() && text[pos] == '.') {
        std::size_t end = pos + 1;
        while (end < text.size() && !isStop(text[end])) ++end;
        suffixes.push_back(text.substr(pos, end - pos));
        pos = text.find('.', pos + 1);
    }
    return suffixes;
}

// Packages are named by games made for a system whose file names ignore
// case, so a file "Foo.utx" must be found for the name "foo". The folders
// are listed once per search, when a name is first missed there.
class CFolderIndex {
public:
    // The path of the file in folder whose name equals name ignoring case,
    // or nothing.
    std::optional<std::string> Find(const std::string& folder, const std::string& name) {
        auto it = folders_.find(folder);
        if (it == folders_.end()) it = folders_.emplace(folder, List(folder)).first;
        auto hit = it->second.find(StrLowerCopy(name));
        if (hit == it->second.end()) return std::nullopt;
        return Join(folder, hit->second);
    }

    static std::string Join(const std::string& folder, const std::string& name) {
        if (!folder.empty() && folder.back() == '/') return folder + name;
        return folder + "/" + name;
    }

private:
    using Names = std::map<std::string, std::string>;  // lower-case name -> real name

    static Names List(const std::string& folder) {
        std::vector<std::string> entries;
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (const dirent* e = ::readdir(dir)) entries.emplace_back(e->d_name);
            ::closedir(dir);
        }
        // Of names that differ only in case, the first in byte order wins.
        std::sort(entries.begin(), entries.end());
        Names names;
        for (const std::string& e : entries) names.emplace(StrLowerCopy(e), e);
        return names;
    }

    std::map<std::string, Names> folders_;
};

}  // namespace

void CMcDoc::SearchPackages() {
    auto underLock = [this](auto&& change) {
        CCpuLock lock(progressLock_);
        change();
    };
    // Ends the job on every way out, a failure included.
    struct SFinish {
        CMcDoc& doc;
        ~SFinish() {
            CCpuLock lock(doc.progressLock_);
            doc.progressText_.clear();
            doc.finished_ = true;
        }
    };
    underLock([&] {
        progressTotal_ = static_cast<int>(inputs_.size());
        progressPosition_ = 0;
        finished_ = false;
    });
    SFinish finish{*this};

    CFolderIndex folders;
    // The list grows while it is walked: added packages are searched in turn.
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        underLock([&] { ++progressPosition_; });
        // A copy: adding inputs moves the list's elements.
        const CMcInput input = inputs_[i];
        if (!input.GetSelect()) continue;
        const CMcFileType& type = input.GetFileType();
        if (!type.GetAutoSearch()) continue;
        const std::vector<std::string> packages = ImportedPackages(input.GetName());
        if (packages.empty()) continue;
        const std::vector<std::string> suffixes = SplitSuffixes(type.GetSuffixes());

        for (const CMcString& searchPath : paths_) {
            if (!searchPath.GetSelect()) continue;
            for (const std::string& package : packages) {
                const std::string stem = CFolderIndex::Join(searchPath.Get(), package);
                underLock([&] { progressText_ = stem; });
                for (const std::string& suffix : suffixes) {
                    if (!IsPlainName(package + suffix)) continue;
                    std::string candidate = stem + suffix;
                    underLock([&] { progressText_ = candidate; });
                    if (!CFileStatus::Query(candidate)) {
                        std::optional<std::string> real = folders.Find(searchPath.Get(), package + suffix);
                        if (!real) continue;
                        candidate = *real;
                    }
                    const std::size_t before = inputs_.size();
                    AddInput(candidate);
                    if (inputs_.size() > before) break;
                }
            }
        }
    }
}
