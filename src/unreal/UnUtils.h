// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CUnUtils: a package opened with its three tables, and the questions asked
// of a package as a whole: which packages it depends on, which objects of a
// class it holds, and where an object's data begins.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "unreal/UnExportTable.h"
#include "unreal/UnFile.h"
#include "unreal/UnImportTable.h"
#include "unreal/UnNameTable.h"

// One dependency package or one object found by class: its name as stored,
// cut to 63 characters.
struct unr_package_s {
    static constexpr std::size_t kMaxName = 63;
    std::string name;
};
using unr_package_tl = std::vector<unr_package_s>;

struct unr_actor_s {
    static constexpr std::size_t kMaxName = 63;
    std::string name;
};
using unr_actor_tl = std::vector<unr_actor_s>;

class CUnUtils {
public:
    // Opens the package and reads the name, import and export tables.
    explicit CUnUtils(const std::string& path);
    // The same for a package held in memory (name stands for the path).
    CUnUtils(const std::string& name, std::span<const byte_t> data);
    CUnUtils(const std::string& name, SUnSource source);

    CUnFile& GetFile() { return file_; }
    const CUnNameTable& GetNameTable() const { return names_; }
    const CUnImportTable& GetImportTable() const { return imports_; }
    const CUnExportTable& GetExportTable() const { return exports_; }

    // The distinct names of the top-level imports of class Core.Package, in
    // the order of their first import.
    unr_package_tl GetPackages() const;
    // The names of the exports of class className whose super is 0, in
    // export order.
    unr_actor_tl GetActors(std::string_view className) const;
    // Positions the file at the data of the first export named objectName
    // (ignoring ASCII case) whose super is 0.
    void Seek(std::string_view objectName);

    // The class name index of an export: the object name of the import at
    // the complement of its class reference.
    std::int32_t GetExportClassName(const CUnExport& entry) const;

private:
    CUnFile file_;
    CUnNameTable names_;
    CUnImportTable imports_;
    CUnExportTable exports_;
    // Lower-case object name -> serial offset of the first export of that
    // name whose super is 0; made by the first Seek, so that seeking to each
    // of many objects does not walk the table each time.
    std::unordered_map<std::string, std::int64_t> objectOffsets_;
    bool objectsIndexed_ = false;
};
