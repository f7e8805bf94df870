// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "unreal/UnUtils.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/Text.h"

namespace {

std::string Cut(std::string_view name, std::size_t max) {
    return std::string(name.substr(0, std::min(name.size(), max)));
}

}  // namespace

CUnUtils::CUnUtils(const std::string& path) : file_(path), names_(file_), imports_(file_), exports_(file_) {}

CUnUtils::CUnUtils(const std::string& name, std::span<const byte_t> data)
    : file_(name, data), names_(file_), imports_(file_), exports_(file_) {}

CUnUtils::CUnUtils(const std::string& name, SUnSource source)
    : file_(name, std::move(source)), names_(file_), imports_(file_), exports_(file_) {}

std::int32_t CUnUtils::GetExportClassName(const CUnExport& entry) const {
    return imports_.GetImport(~static_cast<dword_t>(entry.GetClass())).GetObjectName();
}

unr_package_tl CUnUtils::GetPackages() const {
    const auto core = static_cast<std::int32_t>(names_.FindName("core"));
    const auto package = static_cast<std::int32_t>(names_.FindName("package"));
    unr_package_tl packages;
    std::unordered_set<std::string> seen;  // beside the list, which keeps the order of first import
    for (dword_t i = 0; i < imports_.GetCount(); ++i) {
        CUnImport entry = imports_.GetImport(i);
        if (entry.GetPackage() != 0 || entry.GetClassPackage() != core || entry.GetClassName() != package)
            continue;
        std::string name =
            Cut(names_.GetName(static_cast<dword_t>(entry.GetObjectName())), unr_package_s::kMaxName);
        if (seen.insert(name).second) packages.push_back({std::move(name)});
    }
    return packages;
}

unr_actor_tl CUnUtils::GetActors(std::string_view className) const {
    const auto wanted = static_cast<std::int32_t>(names_.FindName(className));
    unr_actor_tl actors;
    for (dword_t i = 0; i < exports_.GetCount(); ++i) {
        CUnExport entry = exports_.GetExport(i);
        if (entry.GetSuper() != 0 || GetExportClassName(entry) != wanted) continue;
        actors.push_back(
            {Cut(names_.GetName(static_cast<dword_t>(entry.GetObjectName())), unr_actor_s::kMaxName)});
    }
    return actors;
}

void CUnUtils::Seek(std::string_view objectName) {
    UnWrapped("CUnUtils::Seek", [&] {
        if (!objectsIndexed_) {
            for (dword_t i = 0; i < exports_.GetCount(); ++i) {
                const CUnExport entry = exports_.GetExport(i);
                if (entry.GetSuper() != 0) continue;
                objectOffsets_.try_emplace(
                    std::string(names_.GetLowerName(static_cast<dword_t>(entry.GetObjectName()))),
                    entry.GetSerialOffset());
            }
            objectsIndexed_ = true;
        }
        const auto found = objectOffsets_.find(StrLowerCopy(objectName));
        if (found == objectOffsets_.end()) throw CError("Actor not found", std::string(objectName));
        file_.Seek(static_cast<dword_t>(found->second));
    });
}
