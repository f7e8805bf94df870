// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The file names of one folder, listed once and looked up ignoring case.
//
// Packages are named by games made for a system whose file names ignore
// case, so the file "Foo.utx" answers the name "foo.utx". Of names that
// differ only in case, the exact spelling asked for wins, else the first in
// byte order. Both the package search and the release check look packages
// up this way instead of asking the file system once per name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CMcFolderIndex {
public:
    // Lists the folder; a folder that cannot be listed holds nothing.
    explicit CMcFolderIndex(std::string folder);

    const std::string& GetFolder() const { return folder_; }
    // The full path of the entry named name ignoring case, or nothing.
    // lowerName is name in lower case (callers looking up many suffixes of
    // one name make it once).
    std::optional<std::string> Find(std::string_view name, std::string_view lowerName) const;
    std::optional<std::string> Find(std::string_view name) const;
    // Whether an entry has this lower-case name.
    bool HasLower(const std::string& lowerName) const { return byLower_.contains(lowerName); }

    // folder + "/" + name, without doubling a trailing "/".
    static std::string Join(const std::string& folder, std::string_view name);

private:
    std::string folder_;
    std::unordered_map<std::string, std::string> byLower_;  // lower-case name -> real name
    std::unordered_set<std::string> exact_;
};

// The suffixes of a file type's suffix text, as the package search reads
// them: each runs from a "." up to the next ".", a blank or control byte
// (0..32), or the end; text before the first "." and between a suffix's end
// and the next "." is skipped. ".u.utx" gives ".u" and ".utx"; "u,.utx"
// gives ".utx"; a text without "." gives none.
std::vector<std::string> SplitSuffixes(std::string_view text);

// Whether a package name read from a file can name a file inside a folder:
// not empty, not "." or "..", no "/" and no zero byte.
bool IsPlainPackageName(std::string_view name);
