// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The document's ordered list of file types and the detection of a file's
// type. Names are compared ignoring case.
#include <algorithm>
#include <unordered_set>
#include <utility>

#include "foundation/Text.h"
#include "project/McDoc.h"

namespace {

// Gives the first match, or end() when no type has the name. The iterator holds only until the
// list grows or shrinks.
CMcFileType_l::iterator FindType(CMcFileType_l& types, std::string_view name) {
    return std::find_if(types.begin(), types.end(),
                        [&](const CMcFileType& t) { return StrEqualNoCase(t.GetName(), name); });
}

}  // namespace

bool CMcDoc::HasFileType(std::string_view name) const {
    return std::any_of(fileTypes_.begin(), fileTypes_.end(),
                       [&](const CMcFileType& t) { return StrEqualNoCase(t.GetName(), name); });
}

// Returns a copy. An unknown name gives a default-built type, so ask HasFileType to tell the two
// apart.
CMcFileType CMcDoc::GetFileType(std::string_view name) const {
    for (const CMcFileType& t : fileTypes_)
        if (StrEqualNoCase(t.GetName(), name)) return t;
    return CMcFileType();
}

// A name that differs only in case counts as taken and leaves the document as it is. A new type
// goes last, so DetectFileType tries it last.
void CMcDoc::AddFileType(const CMcFileType& type) {
    if (HasFileType(type.GetName())) return;
    fileTypes_.push_back(type);
    Touch();
}

void CMcDoc::RemoveInputsOfType(const std::string& name) {
    // As RemoveInput of each such input's path, in one pass: every input
    // that shares a path (ignoring case) with an input of the type goes too.
    std::unordered_set<std::string> paths;
    for (const CMcInput& in : inputs_)
        if (StrEqualNoCase(in.GetFileType().GetName(), name))
            paths.insert(StrLowerCopy(in.GetFile().GetPath()));
    // With nothing to remove, the path index and the package search position stay; IndexInputs
    // would reset the search to the first input.
    if (paths.empty()) return;
    std::erase_if(inputs_,
                  [&](const CMcInput& in) { return paths.contains(StrLowerCopy(in.GetFile().GetPath())); });
    // Touch is left to the callers, which change the type list as well.
    IndexInputs();
}

void CMcDoc::DeleteFileType(std::string_view nameView) {
    // The name may live in the list that is about to change.
    const std::string name(nameView);
    if (!HasFileType(name)) return;
    RemoveInputsOfType(name);
    std::erase_if(fileTypes_, [&](const CMcFileType& t) { return StrEqualNoCase(t.GetName(), name); });
    Touch();
}

void CMcDoc::ReplaceFileType(std::string_view nameView, const CMcFileType& typeIn) {
    const std::string name(nameView);
    // Copied because the argument may refer to an element of the list that is overwritten below.
    const CMcFileType type = typeIn;
    auto it = FindType(fileTypes_, name);
    if (it == fileTypes_.end()) return;
    // This changes only the inputs, so the iterator into the type list stays good. The new type
    // keeps the old one's place in the detection order.
    RemoveInputsOfType(name);
    *it = type;
    Touch();
}

void CMcDoc::EditFileType(std::string_view nameView, const CMcFileType& typeIn) {
    const std::string name(nameView);
    const CMcFileType type = typeIn;
    auto it = FindType(fileTypes_, name);
    if (it == fileTypes_.end()) return;
    *it = type;
    // Inputs hold their own copy of the type, so each is updated. They are matched by the old
    // name, which lets a rename reach them.
    for (CMcInput& in : inputs_)
        if (StrEqualNoCase(in.GetFileType().GetName(), name)) in.SetFileType(type);
    Touch();
}

std::vector<std::string> CMcDoc::ReclassifyInputs(std::string_view typeName) {
    const std::string name(typeName);
    auto it = FindType(fileTypes_, name);
    if (it == fileTypes_.end()) return {};
    const CMcFileType type = *it;
    std::vector<std::string> removed;
    std::unordered_set<std::string> removedPaths;  // lower case
    for (CMcInput& in : inputs_) {
        if (!StrEqualNoCase(in.GetFileType().GetName(), name)) continue;
        const std::string& path = in.GetFile().GetPath();
        // The input's present type is tried first, even when unselected, so a type earlier in the
        // list does not take over an input that still fits.
        if (type.Matches(path)) {
            in.SetFileType(type);
        } else if (std::optional<CMcFileType> detected = DetectFileType(path)) {
            in.SetFileType(*detected);
            Touch();
        } else if (removedPaths.insert(StrLowerCopy(path)).second) {
            // Reported once per path: inputs "A.utx" and "a.utx" that fit no type give one entry,
            // in the first one's spelling.
            removed.push_back(path);
        }
    }
    // Erasing waits until the loop is done, as it would invalidate the loop's iterators.
    if (!removed.empty()) {
        // As RemoveInput: every input sharing such a path goes.
        std::erase_if(inputs_, [&](const CMcInput& in) {
            return removedPaths.contains(StrLowerCopy(in.GetFile().GetPath()));
        });
        IndexInputs();
        Touch();
    }
    return removed;
}

void CMcDoc::SetFileTypeSelect(std::string_view name, bool select) {
    auto it = FindType(fileTypes_, name);
    if (it == fileTypes_.end() || it->GetSelect() == select) return;
    it->SetSelect(select);
    Touch();
}

bool CMcDoc::GetFileTypeSelect(std::string_view name) const {
    for (const CMcFileType& t : fileTypes_)
        if (StrEqualNoCase(t.GetName(), name)) return t.GetSelect();
    return false;
}

void CMcDoc::MoveFileTypeUp(std::string_view name) {
    auto it = FindType(fileTypes_, name);
    if (it == fileTypes_.end() || it == fileTypes_.begin()) return;
    std::iter_swap(it, it - 1);
    Touch();
}

void CMcDoc::MoveFileTypeDown(std::string_view name) {
    auto it = FindType(fileTypes_, name);
    // The end() test must come first, since end() cannot be advanced.
    if (it == fileTypes_.end() || it + 1 == fileTypes_.end()) return;
    std::iter_swap(it, it + 1);
    Touch();
}

// The first selected match wins, so list order is priority: if types 1 and 3 both match but 1 is
// unselected, 3 is returned. With no match, AddInput ignores the file.
std::optional<CMcFileType> CMcDoc::DetectFileType(const std::string& path) const {
    for (const CMcFileType& t : fileTypes_)
        if (t.GetSelect() && t.Matches(path)) return t;
    return std::nullopt;
}
