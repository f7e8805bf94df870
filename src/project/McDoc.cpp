// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The document's members, settings and the two string lists (search paths
// and deny list). Entries of those lists are compared ignoring case.
#include "project/McDoc.h"

#include "foundation/Text.h"
#include "platform/CanonicalPath.h"

#include <algorithm>
#include <utility>

namespace {

// Gives the first match in list order, or end(). The helpers that select, move or test an entry
// act on that one alone, even if the list holds other spellings of it.
CMcString_l::iterator FindEntry(CMcString_l& list, std::string_view text) {
    return std::find_if(list.begin(), list.end(),
                        [&](const CMcString& s) { return StrEqualNoCase(s.Get(), text); });
}

CMcString_l::const_iterator FindEntry(const CMcString_l& list, std::string_view text) {
    return std::find_if(list.begin(), list.end(),
                        [&](const CMcString& s) { return StrEqualNoCase(s.Get(), text); });
}

// Each returns whether the list changed.
bool AddEntry(CMcString_l& list, std::string_view text) {
    // Returning false for a listed text lets the callers skip Touch, so adding an entry twice
    // neither marks the document modified nor restarts the package search.
    if (FindEntry(list, text) != list.end()) return false;
    list.emplace_back(text, false);
    return true;
}

bool RemoveEntry(CMcString_l& list, std::string_view text) {
    auto found = FindEntry(list, text);
    if (found == list.end()) return false;
    // Every entry spelt exactly like the first match goes.
    const std::string exact = found->Get();
    std::erase_if(list, [&](const CMcString& s) { return s.Get() == exact; });
    return true;
}

bool SetEntrySelect(CMcString_l& list, std::string_view text, bool select) {
    auto found = FindEntry(list, text);
    // An entry that already has the wanted state counts as no change.
    if (found == list.end() || found->GetSelect() == select) return false;
    found->SetSelect(select);
    return true;
}

bool GetEntrySelect(const CMcString_l& list, std::string_view text) {
    auto found = FindEntry(list, text);
    // An entry that is not listed reads as not selected; use HasPath or HasDeny to tell the two
    // apart.
    return found != list.end() && found->GetSelect();
}

// Swaps the entry with the one step places away, and refuses a move past either end. The order of
// the search paths matters, since lookups take the first folder that holds a package.
bool MoveEntry(CMcString_l& list, std::string_view text, int step) {
    auto found = FindEntry(list, text);
    if (found == list.end()) return false;
    // The iterator difference is signed, so moving the first entry up gives target -1, which the
    // check below refuses. In a list of three, moving the last one down gives 3 and is refused as
    // well.
    auto index = found - list.begin();
    auto target = index + step;
    if (target < 0 || target >= static_cast<decltype(target)>(list.size())) return false;
    std::swap(list[index], list[target]);
    return true;
}

}  // namespace

CMcDoc::CMcDoc() { Reset(); }

// The constructor and a later restart share this one list of defaults. A new setting needs a line
// here, or its old value would survive into the next project.
void CMcDoc::Reset() {
    modified_ = false;
    projectFile_ = CMcFile();
    paths_.clear();
    denyList_.clear();
    fileTypes_.clear();
    inputs_.clear();
    // The two path indexes mirror inputs_ and have to be emptied with it, or the next project
    // would find inputs that are gone.
    inputPaths_.clear();
    inputFiles_.clear();
    // Marks the canonical path index as not built, so that it is made again from the new inputs
    // when next asked for.
    inputFilesReady_ = false;
    // The count refers to positions in inputs_, which has just been emptied; the next search has
    // to begin at the first input.
    searchedInputs_ = 0;
    cancelRequested_ = false;
    zipPathMode_ = 0;
    zipCompressMode_ = 0;
    zipComment_ = CMcMemo();
    gzipPathMode_ = 0;
    gzipCompressMode_ = 0;
    gzipComment_ = CMcMemo();
    progressLock_.UnlockAll();
    progressText_.clear();
    progressPosition_ = 0;
    progressTotal_ = 0;
    finished_ = false;
    archiveFile_ = CMcFile();
    readmeName_ = CMcString();
    readmeEmail_ = CMcString();
    readmeWebsite_ = CMcString();
    readmeNaming_ = 0;
    readmeFileName_ = CMcString();
    readmeHtml_ = false;
    readmeText_ = CMcMemo();
    umodProductName_ = CMcString();
    gameFolder_ = CMcString();
    umodProductVer_ = 0;
    umodSetupTitle_ = CMcString();
    umodAutopTitle_ = CMcString();
    umodType_ = 0;
    umodArchive_ = 0;
    umodUtVer_ = 0;
    umodUt2k3Ver_ = 0;
    umodAddIni_ = CMcMemo();
    redirectSource_ = 0;
    redirectFolder_ = CMcString();
    redirectFormat_ = 0;
    redirectSignature_ = 0;
    redirectServerFolder_ = CMcString();
    redirectPrune_ = false;
}

void CMcDoc::SetProjectFile(std::string_view path) {
    projectFile_.Set(path);
    // The name of the project file has no bearing on which packages are found, so the search's
    // progress is kept; the same holds for the archive file.
    TouchSetting();
}

void CMcDoc::SetArchiveFile(std::string_view path) {
    archiveFile_.Set(path);
    TouchSetting();
}

// ---- Search paths ----

void CMcDoc::AddPath(std::string_view path) {
    // AddEntry compares only the text, so a second spelling of a listed folder, such as one
    // through a link, has to be caught here.
    if (GetSamePath(path)) return;
    if (AddEntry(paths_, path)) Touch();
}

std::optional<std::string> CMcDoc::GetSamePath(std::string_view path) const {
    // The comparison by text comes first because it needs no look at the file system; links are
    // resolved only when it finds nothing.
    if (auto it = FindEntry(paths_, path); it != paths_.end()) return it->Get();
    const std::string key = CanonicalKey(path);
    // The result is the entry as it stands in the list, not the spelling asked for, so it can be
    // handed to the methods that look entries up by text.
    for (const CMcString& entry : paths_)
        if (CanonicalKey(entry.Get()) == key) return entry.Get();
    return std::nullopt;
}
// Matches by text only, unlike AddPath. To remove a folder known by another spelling, pass what
// GetSamePath returns.
void CMcDoc::RemovePath(std::string_view path) {
    if (RemoveEntry(paths_, std::string(path))) Touch();
}
bool CMcDoc::HasPath(std::string_view path) const { return FindEntry(paths_, path) != paths_.end(); }
void CMcDoc::SetPathSelect(std::string_view path, bool select) {
    // Touch rather than TouchSetting: another set of selected folders may hold packages not found
    // before, so every input is searched again.
    if (SetEntrySelect(paths_, path, select)) Touch();
}
bool CMcDoc::GetPathSelect(std::string_view path) const { return GetEntrySelect(paths_, path); }
void CMcDoc::MovePathUp(std::string_view path) {
    // At the top of the list MoveEntry reports no change, and the document is not marked modified.
    if (MoveEntry(paths_, path, -1)) Touch();
}
void CMcDoc::MovePathDown(std::string_view path) {
    if (MoveEntry(paths_, path, +1)) Touch();
}

// ---- Deny list ----

void CMcDoc::AddDeny(std::string_view name) {
    // The name is handed on as given, without lower-casing; lookups ignore case, so the spelling
    // does not affect a match.
    if (AddEntry(denyList_, name)) Touch();
}
void CMcDoc::RemoveDeny(std::string_view name) {
    if (RemoveEntry(denyList_, std::string(name))) Touch();
}
bool CMcDoc::HasDeny(std::string_view name) const { return FindEntry(denyList_, name) != denyList_.end(); }
void CMcDoc::SetDenySelect(std::string_view name, bool select) {
    // Only selected entries deny a package, so a change of the check mark alters what the search
    // may add and makes it start over.
    if (SetEntrySelect(denyList_, name, select)) Touch();
}
bool CMcDoc::GetDenySelect(std::string_view name) const { return GetEntrySelect(denyList_, name); }

// ---- Inputs ----

void CMcDoc::SetInputSelect(std::string_view path, bool select) {
    // No early exit, because several inputs may match the path. The document is marked modified
    // afterwards even when none did.
    for (CMcInput& input : inputs_)
        if (input.IsSameInput(path)) input.SetSelect(select);
    // A checked input may import what the search has not looked for yet.
    if (select)
        Touch();
    else
        TouchSetting();
}

// ---- Settings: each setter marks the document modified ----

#define MC_SETTER(Name, Type, member) \
    void CMcDoc::Set##Name(Type value) {  \
        member = value;                   \
        TouchSetting();                   \
    }
// Calls Set on the member instead of assigning, so one macro serves both CMcString and CMcMemo
// members. Both macros use TouchSetting, so they suit only values that the package search does not
// depend on.
#define MC_TEXT_SETTER(Name, member)          \
    void CMcDoc::Set##Name(std::string_view value) { \
        member.Set(value);                    \
        TouchSetting();                       \
    }

// Each line defines a setter that the class must declare with the same parameter type. Values are
// stored as given, and the document is marked modified even when the value stays the same.
MC_SETTER(ZipPathMode, int, zipPathMode_)
MC_SETTER(ZipCompressMode, int, zipCompressMode_)
MC_TEXT_SETTER(ZipComment, zipComment_)
MC_SETTER(GZipPathMode, int, gzipPathMode_)
MC_SETTER(GZipCompressMode, int, gzipCompressMode_)
MC_TEXT_SETTER(GZipComment, gzipComment_)
MC_TEXT_SETTER(ReadmeName, readmeName_)
MC_TEXT_SETTER(ReadmeEmail, readmeEmail_)
MC_TEXT_SETTER(ReadmeWebsite, readmeWebsite_)
MC_SETTER(ReadmeNaming, int, readmeNaming_)
MC_TEXT_SETTER(ReadmeFileName, readmeFileName_)
MC_SETTER(ReadmeHtml, bool, readmeHtml_)
MC_TEXT_SETTER(ReadmeText, readmeText_)
MC_TEXT_SETTER(UmodProductName, umodProductName_)
MC_TEXT_SETTER(GameFolder, gameFolder_)
MC_SETTER(UmodProductVer, int, umodProductVer_)
MC_TEXT_SETTER(UmodSetupTitle, umodSetupTitle_)
MC_TEXT_SETTER(UmodAutopTitle, umodAutopTitle_)
MC_SETTER(UmodType, int, umodType_)
MC_SETTER(UmodArchive, int, umodArchive_)
MC_SETTER(UmodUtVer, int, umodUtVer_)
MC_SETTER(UmodUt2k3Ver, int, umodUt2k3Ver_)
MC_TEXT_SETTER(UmodAddIni, umodAddIni_)
MC_SETTER(RedirectSource, int, redirectSource_)
MC_TEXT_SETTER(RedirectFolder, redirectFolder_)
MC_SETTER(RedirectFormat, int, redirectFormat_)
MC_SETTER(RedirectSignature, int, redirectSignature_)
MC_TEXT_SETTER(RedirectServerFolder, redirectServerFolder_)
MC_SETTER(RedirectPrune, bool, redirectPrune_)

#undef MC_SETTER
#undef MC_TEXT_SETTER
