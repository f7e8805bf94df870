// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Small builders shared by the tests of the project document and of the
// commands that edit projects.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "PackageBuilder.h"
#include "project/McDoc.h"

namespace testsupport {

// A package that imports the named packages (folders are made).
inline void WriteImportingPackage(const std::filesystem::path& path, std::initializer_list<const char*> imports) {
    PackageBuilder b(69);
    for (const char* name : imports) b.ImportPackage(name);
    std::filesystem::create_directories(path.parent_path());
    b.WriteTo(path);
}

// A selected file type.
inline CMcFileType SelectedType(const std::string& name, const std::string& rules, bool autoSearch = false,
                                const std::string& suffixes = ".u.utx") {
    CMcFileType t;
    t.SetName(name);
    t.SetRules(rules);
    t.SetAutoSearch(autoSearch);
    t.SetSuffixes(suffixes);
    t.SetSelect(true);
    return t;
}

// Three selected types: maps ".unr" and code ".u", both searched with the
// suffixes ".u.utx", and textures ".utx", not searched.
inline void AddSearchTypes(CMcDoc& doc) {
    doc.AddFileType(SelectedType("Maps", "IsUnreal & Suffix .unr", true));
    doc.AddFileType(SelectedType("Code", "IsUnreal & Suffix .u", true));
    doc.AddFileType(SelectedType("Textures", "IsUnreal & Suffix .utx", false));
}

// The inputs' full paths, in project order.
inline std::vector<std::string> InputPaths(const CMcDoc& doc) {
    std::vector<std::string> paths;
    for (const CMcInput& in : doc.GetInputs()) paths.push_back(in.GetName());
    return paths;
}

}  // namespace testsupport
