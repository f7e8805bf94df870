// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The dependency report of a project: the packages its inputs import that
// the release would lack and that no player can be assumed to have.
#pragma once

#include <string>
#include <vector>

class CMcDoc;

struct SMcMissingPackage {
    std::string name;                    // as the first importer spells it
    std::vector<std::string> importers;  // full paths of the inputs that import it, in project order
    // Things in the search paths named like the package that are no regular
    // file (a folder, a pipe, a device): the search passes them by.
    std::vector<std::string> notFiles;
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
// search path (the package name with one of the importer's type's suffixes;
// something of that name that is no regular file does not count, and is
// named in the entry).
// Names compare ignoring case.
SMcDependencyReport FindMissingPackages(const CMcDoc& doc);
