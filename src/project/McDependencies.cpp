// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "project/McDependencies.h"

#include <filesystem>
#include <map>
#include <new>
#include <set>

#include "foundation/Error.h"
#include "foundation/Text.h"
#include "platform/PathParts.h"
#include "project/McDoc.h"
#include "unreal/UnUtils.h"

namespace {

// The suffixes of a type's suffix text, as the package search reads them:
// each runs from a "." to the next ".", blank, control byte or the end.
std::vector<std::string> Suffixes(const std::string& text) {
    std::vector<std::string> suffixes;
    std::size_t pos = text.find('.');
    while (pos != std::string::npos) {
        std::size_t end = pos + 1;
        while (end < text.size() && text[end] != '.' && static_cast<unsigned char>(text[end]) > 32) ++end;
        suffixes.push_back(StrLowerCopy(text.substr(pos, end - pos)));
        pos = text.find('.', pos + 1);
    }
    return suffixes;
}

// What the selected search paths hold, by lower-case name: the regular
// files (through links), and the path of the first other thing of a name.
struct SSearchPathFiles {
    std::set<std::string> files;
    std::map<std::string, std::string> others;
};

SSearchPathFiles SearchPathFiles(const CMcDoc& doc) {
    namespace fs = std::filesystem;
    SSearchPathFiles found;
    for (const CMcString& path : doc.GetPaths()) {
        if (!path.GetSelect()) continue;
        std::error_code ec;
        for (fs::directory_iterator it(path.Get(), ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = StrLowerCopy(it->path().filename().string());
            std::error_code statusError;
            if (it->is_regular_file(statusError))
                found.files.insert(std::move(name));
            else
                found.others.try_emplace(std::move(name), it->path().string());
        }
    }
    return found;
}

}  // namespace

SMcDependencyReport FindMissingPackages(const CMcDoc& doc) {
    std::set<std::string> known;  // lower-case base names of inputs and active deny entries
    for (const CMcInput& input : doc.GetInputs())
        known.insert(StrLowerCopy(CPathParts(input.GetName()).GetBase()));
    for (const CMcString& deny : doc.GetDenyList())
        if (deny.GetSelect()) known.insert(StrLowerCopy(deny.Get()));
    const SSearchPathFiles searchable = SearchPathFiles(doc);

    SMcDependencyReport report;
    std::map<std::string, std::size_t> index;  // lower-case name -> entry of report.missing
    for (const CMcInput& input : doc.GetInputs()) {
        const CMcFileType& type = input.GetFileType();
        if (!input.GetSelect() || !type.GetAutoSearch()) continue;
        unr_package_tl packages;
        try {
            packages = CUnUtils(input.GetName()).GetPackages();
        } catch (const CError& e) {
            report.unreadable.push_back({input.GetName(), e.GetMessage()});
            continue;
        } catch (const std::bad_alloc&) {
            report.unreadable.push_back({input.GetName(), "Out of memory"});
            continue;
        }
        const std::vector<std::string> suffixes = Suffixes(type.GetSuffixes());
        for (const unr_package_s& package : packages) {
            const std::string name = StrLowerCopy(package.name);
            if (known.count(name)) continue;
            bool found = false;
            for (const std::string& suffix : suffixes) found = found || searchable.files.count(name + suffix);
            if (found) continue;
            auto [it, added] = index.emplace(name, report.missing.size());
            if (added) {
                report.missing.push_back({package.name, {}, {}});
                for (const std::string& suffix : suffixes)
                    if (auto other = searchable.others.find(name + suffix); other != searchable.others.end())
                        report.missing.back().notFiles.push_back(other->second);
            }
            std::vector<std::string>& importers = report.missing[it->second].importers;
            if (importers.empty() || importers.back() != input.GetName())
                importers.push_back(input.GetName());
        }
    }
    return report;
}
