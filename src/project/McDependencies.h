// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Where the packages that the inputs import come from: the release itself,
// the games (the active deny list), the selected search paths, or nowhere.
// The dependency report lists those that come from nowhere.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "project/McFolderIndex.h"

class CMcDoc;
class CMcInput;

// Where an imported package was found.
enum class EMcImportState {
    InRelease,  // an input of the release has its base name
    Unchecked,  // an input has its base name, but the release leaves it out
    GameOwn,    // an active deny entry: every player has it
    Found,      // a file in a selected search path, not in the release
    Installed,  // a file in one of the extra folders of the check (see CMcPackageResolver)
    Missing,    // none of these
};

struct SMcImport {
    std::string package;  // as the importer spells it
    EMcImportState state = EMcImportState::Missing;
    std::string path;     // the input or the file found; empty for GameOwn and Missing
};

// Looks up imported package names. Names compare ignoring case; the
// folders are listed once, when the resolver is made.
class CMcPackageResolver {
public:
    // allInputs: every input is in the release (UMOD), not only the checked
    // ones. installedFolders: folders looked at after the search paths, for
    // packages the user has but the release does not carry (Installed).
    explicit CMcPackageResolver(const CMcDoc& doc, bool allInputs = false,
                                const std::vector<std::string>& installedFolders = {});

    // Where the package comes from; suffixes are those of the importer's
    // file type (a search path holds the package as name + suffix).
    SMcImport Resolve(const std::string& package, const std::vector<std::string>& suffixes) const;

private:
    struct SInput {
        std::string path;
        bool inRelease;
    };
    static std::optional<std::string> FindIn(const std::vector<CMcFolderIndex>& folders, const std::string& package,
                                             const std::vector<std::string>& suffixes);

    std::unordered_map<std::string, SInput> inputs_;  // lower-case base name -> input
    std::unordered_set<std::string> denied_;          // lower-case active deny entries
    std::vector<CMcFolderIndex> searchPaths_;
    std::vector<CMcFolderIndex> installed_;
};

// The names of the packages a file imports, in the order of their first
// import; throws the reader's CError when the file is not a readable package.
std::vector<std::string> ReadImportedPackages(const std::string& path);

struct SMcMissingPackage {
    std::string name;                    // as the first importer spells it
    std::vector<std::string> importers;  // full paths of the inputs that import it, in project order
};

// An input whose imports could not be read, and why.
struct SMcUnreadableInput {
    std::string path;
    std::string reason;
};

struct SMcDependencyReport {
    std::vector<SMcMissingPackage> missing;  // in the order of their first import
    std::vector<SMcUnreadableInput> unreadable;

    bool Complete() const { return missing.empty() && unreadable.empty(); }
};

// Looks at the inputs the package search follows (check mark set, type with
// automatic search) and lists each package they import that is neither an
// input (by base name), nor an active deny entry, nor a file in a selected
// search path (the package name with one of the importer's type's suffixes).
// Names compare ignoring case.
SMcDependencyReport FindMissingPackages(const CMcDoc& doc);
