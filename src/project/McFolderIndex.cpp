// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "project/McFolderIndex.h"

#include <dirent.h>

#include <algorithm>
#include <memory>

#include "foundation/Text.h"

CMcFolderIndex::CMcFolderIndex(std::string folder) : folder_(std::move(folder)) {
    std::vector<std::string> entries;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder_.c_str()), ::closedir);
    if (!dir) return;
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") entries.emplace_back(name);
    }
    // Of names that differ only in case, the first in byte order is kept.
    std::sort(entries.begin(), entries.end());
    byLower_.reserve(entries.size());
    for (std::string& e : entries) {
        byLower_.emplace(StrLowerCopy(e), e);
        exact_.insert(std::move(e));
    }
}

std::optional<std::string> CMcFolderIndex::Find(std::string_view name, std::string_view lowerName) const {
    const auto hit = byLower_.find(std::string(lowerName));
    if (hit == byLower_.end()) return std::nullopt;
    if (hit->second != name && exact_.contains(std::string(name))) return Join(folder_, name);
    return Join(folder_, hit->second);
}

std::optional<std::string> CMcFolderIndex::Find(std::string_view name) const {
    return Find(name, StrLowerCopy(name));
}

std::string CMcFolderIndex::Join(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

std::vector<std::string> SplitSuffixes(std::string_view text) {
    std::vector<std::string> suffixes;
    auto isStop = [](char c) {
        const signed char s = static_cast<signed char>(c);
        return c == '.' || (s >= 0 && s <= 32);
    };
    std::size_t pos = text.find('.');
    while (pos < text.size()) {
        std::size_t end = pos + 1;
        while (end < text.size() && !isStop(text[end])) ++end;
        suffixes.emplace_back(text.substr(pos, end - pos));
        pos = text.find('.', pos + 1);
    }
    return suffixes;
}

bool IsPlainPackageName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}
