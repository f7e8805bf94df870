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

#include "project/GameInstall.h"
#include "project/GameStock.h"
#include "project/McFolderIndex.h"

class CMcDoc;
class CMcInput;

// Where an imported package was found.
enum class EMcImportState {
    InRelease,  // an input of the release is a package of that name
    Unchecked,  // an input is a package of that name, but the release leaves it out
    GameOwn,    // one of the game's own packages, or an active deny entry: every player has it
    Found,      // a package file in a selected search path, not in the release
    Installed,  // a package file in one of the extra folders of the check (see CMcPackageResolver)
    Missing,    // none of these
};

struct SMcImport {
    std::string package;  // as the importer spells it
    EMcImportState state = EMcImportState::Missing;
    std::string path;  // the input or the file found; empty for GameOwn and Missing
};

// What the resolver knows beyond the project.
struct SMcResolveOptions {
    // Every input is in the release (UMOD), not only the checked ones.
    bool allInputs = false;
    // Folders looked at after the search paths, for packages the user has
    // but the release does not carry (Installed).
    std::vector<std::string> installedFolders;
    // The games' own files, and the game the release is for. With both, the
    // game's own packages are those of its stock data and the active deny
    // entries that are no other game's own package only; without them, the
    // active deny entries.
    const CStockData* stock = nullptr;
    EGame game = EGame::Unknown;
    // The user's install of that game: its own copies of the game's
    // packages are read to check the objects imported from them.
    const SGameInstall* install = nullptr;
};

// Looks up imported package names the way the game loads packages: a name
// is answered by a package file (one of the games' package extensions, in
// the game's search order), never by a companion file of the same name
// (.int, .ini, .ucl, ...), and never by a file that is no package. Names
// compare ignoring case; the folders are listed once, when the resolver is
// made.
class CMcPackageResolver {
public:
    explicit CMcPackageResolver(const CMcDoc& doc, const SMcResolveOptions& options = {});

    // Where the package comes from; suffixes are those of the importer's
    // file type (a search path holds the package as name + suffix); without
    // suffixes, the game's package extensions.
    SMcImport Resolve(const std::string& package, const std::vector<std::string>& suffixes) const;
    // Things in the search paths named like the package that are no regular
    // file (a folder, a pipe, a device), and regular files there named like
    // it that are no package: Resolve passes them by.
    std::vector<std::string> NotFiles(const std::string& package,
                                      const std::vector<std::string>& suffixes) const;
    std::vector<std::string> NotPackages(const std::string& package,
                                         const std::vector<std::string>& suffixes) const;
    // The package extensions in the order the game searches them.
    const std::vector<std::string>& Extensions() const { return extensions_; }
    // Whether the base name is one of the game's own packages.
    bool IsGameOwn(const std::string& package) const;

private:
    struct SInput {
        std::string path;
        bool inRelease;
        std::size_t rank;  // the extension's place in the search order
    };
    std::optional<std::string> FindIn(const std::vector<CMcFolderIndex>& folders, const std::string& package,
                                      const std::vector<std::string>& suffixes) const;
    // The entries of the search paths named like the package that passedBy
    // holds for.
    std::vector<std::string> InSearchPaths(const std::string& package,
                                           const std::vector<std::string>& suffixes,
                                           bool (*passedBy)(const std::string&)) const;

    std::vector<std::string> extensions_;
    std::unordered_map<std::string, SInput> inputs_;  // lower-case base name -> package input
    std::unordered_set<std::string> denied_;          // lower-case deny entries that count
    const CGameStock* stock_ = nullptr;               // of the release's game
    std::vector<CMcFolderIndex> searchPaths_;
    std::vector<CMcFolderIndex> installed_;
};

// Whether the file starts as an Unreal package does.
bool IsPackageFile(const std::string& path);
// Whether the input is one of the release's packages: its type shows
// Unreal packages or searches their imports, or it has a package extension.
bool IsPackageInput(const CMcInput& input);
// The suffixes the imports of the input are looked up with: its type's,
// else the given package extensions.
std::vector<std::string> ImportSuffixes(const CMcInput& input, const std::vector<std::string>& extensions);

// An object a package imports from another package.
struct SMcObjectImport {
    std::string package;    // the outermost package, as the importer spells it
    std::string path;       // the object within it with its groups, "Group.Name"
    std::string className;  // "Texture", "Class", ...
};

// The objects of one package as the release check compares them.
struct SMcPackageObjects {
    std::vector<SMcObjectImport> imports;     // in import order, groups left out
    std::unordered_set<std::string> exports;  // lower-case "Group.Name" of every export
};
class CUnUtils;
// Reads the object imports and export paths of an opened package. Links
// that loop or run deeper than any package nests its groups end the path
// where they go wrong.
SMcPackageObjects ReadPackageObjects(const CUnUtils& package);

// The names of the packages a file imports, in the order of their first
// import; throws the reader's CError when the file is not a readable package.
std::vector<std::string> ReadImportedPackages(const std::string& path);

struct SMcMissingPackage {
    std::string name;                    // as the first importer spells it
    std::vector<std::string> importers;  // full paths of the inputs that import it, in project order
    // Things in the search paths named like the package that are no regular
    // file (a folder, a pipe, a device): the search passes them by.
    std::vector<std::string> notFiles;
    // Files there named like the package that are no package (a text file
    // named "Foo.u"): the search passes them by too.
    std::vector<std::string> notPackages;
    // The package of that name in the user's installed folders: the user
    // has it, the players may not. Empty when nobody has it.
    std::string userHas;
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

// Looks at the checked package inputs and lists each package they import
// that is neither a package input, nor one of the game's own (see
// SMcResolveOptions), nor a package file in a selected search path (the
// package name with one of the importer's type's suffixes, else of the
// game's package extensions; something of that name that is no regular
// file or no package does not count, and is named in the entry).
// Names compare ignoring case.
SMcDependencyReport FindMissingPackages(const CMcDoc& doc, const SMcResolveOptions& options = {});
