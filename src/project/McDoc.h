// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CMcDoc: the one project document. It owns the search paths, the deny
// list, the file types, the inputs, the settings of the archive writers,
// the readme template, the progress state of background jobs and the
// modified flag, and reads and writes the project file (.mcp).
//
// Every setter marks the document modified, even when the value does not
// change; loading and the start-up defaults clear the flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "archive/ZipNotification.h"
#include "foundation/CpuMutex.h"
#include "project/McFile.h"
#include "project/McFileType.h"
#include "project/McInput.h"
#include "project/McMemo.h"
#include "project/McString.h"

class CMcDoc {
public:
    CMcDoc();
    CMcDoc(const CMcDoc&) = delete;
    CMcDoc& operator=(const CMcDoc&) = delete;

    // ---- Lifecycle and project file (McDoc.cpp, McDocProject.cpp) ----

    // Every member back to its default; lists emptied; progress lock released.
    void Reset();
    // Reset, the game folders of the registry, then the default project
    // found for this executable; clears the modified flag.
    void LoadDefaults(const std::string& exePath);
    // The default project of an executable: modcrate.mcp beside it, else
    // ../share/modcrate/modcrate.mcp relative to its folder.
    static std::optional<std::string> FindDefaultProject(const std::string& exePath);
    // Adds the folder's existing standard subfolders as selected search paths.
    void AddGameFolder(const std::string& folder);
    // Merges a project file into the document; clears the modified flag.
    // Throws before changing anything when the file cannot be read or parsed.
    void LoadProject(const std::string& path);
    // Writes the whole project. The existing file is replaced only once the
    // new contents are completely written.
    void SaveProject(const std::string& path) const;

    bool IsModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }
    const CMcFile& GetProjectFile() const { return projectFile_; }
    void SetProjectFile(std::string_view path);
    const CMcFile& GetArchiveFile() const { return archiveFile_; }
    void SetArchiveFile(std::string_view path);

    // ---- Search paths (comparisons ignore case) ----
    // Appends the path unless it is listed, also under another spelling of
    // the same folder (links resolved).
    void AddPath(std::string_view path);
    // The listed path that names the same folder as path (ignoring case, or
    // once links are resolved), if any.
    std::optional<std::string> GetSamePath(std::string_view path) const;
    void RemovePath(std::string_view path);
    bool HasPath(std::string_view path) const;
    void SetPathSelect(std::string_view path, bool select);
    bool GetPathSelect(std::string_view path) const;
    void MovePathUp(std::string_view path);
    void MovePathDown(std::string_view path);
    const CMcString_l& GetPaths() const { return paths_; }

    // ---- The game folder: the user's install of the game (a client or a
    // server folder) that the release check compares with; empty: found
    // on this machine. Saved as "GameFolder" of [PathList] when set. ----
    const std::string& GetGameFolder() const { return gameFolder_.Get(); }
    void SetGameFolder(std::string_view folder);

    // ---- Deny list (lower-case base names; comparisons ignore case) ----
    void AddDeny(std::string_view name);
    void RemoveDeny(std::string_view name);
    bool HasDeny(std::string_view name) const;
    void SetDenySelect(std::string_view name, bool select);
    bool GetDenySelect(std::string_view name) const;
    const CMcString_l& GetDenyList() const { return denyList_; }

    // ---- File types (McDocFileTypes.cpp; names compared ignoring case) ----
    bool HasFileType(std::string_view name) const;
    // A copy of the first type of that name, or a default type.
    CMcFileType GetFileType(std::string_view name) const;
    void AddFileType(const CMcFileType& type);
    // Removes the inputs of that type, then every type of that name.
    void DeleteFileType(std::string_view name);
    // Removes the inputs of that type, then overwrites the first type of
    // that name with the given one (which may carry a new name).
    void ReplaceFileType(std::string_view name, const CMcFileType& type);
    // Replaces the type as ReplaceFileType does, but keeps its inputs: they
    // take the new definition. After a change of the rules, ReclassifyInputs
    // sorts them again.
    void EditFileType(std::string_view name, const CMcFileType& type);
    // Classifies the inputs of the type again: an input stays when the
    // type's rules accept its file, or goes to the first selected type that
    // does. Inputs that no type accepts are removed; their paths are
    // returned.
    std::vector<std::string> ReclassifyInputs(std::string_view typeName);
    void SetFileTypeSelect(std::string_view name, bool select);
    bool GetFileTypeSelect(std::string_view name) const;
    void MoveFileTypeUp(std::string_view name);
    void MoveFileTypeDown(std::string_view name);
    // The first selected type whose rules match the file, if any.
    std::optional<CMcFileType> DetectFileType(const std::string& path) const;
    const CMcFileType_l& GetFileTypes() const { return fileTypes_; }

    // ---- Inputs (McDocInputs.cpp; paths compared ignoring case) ----
    bool HasInput(std::string_view path) const;
    // A copy of the first input with that path, or a default input.
    CMcInput GetInput(std::string_view path) const;
    // The first input whose type has the Level pane, or a default input.
    CMcInput GetMapInput() const;
    // Whether the path's base name is a selected deny entry.
    bool IsDenied(std::string_view path) const;
    // Adds the file when it is new, not denied and recognised by a type. A
    // file is new when no input names it, also under another spelling
    // (links resolved: a Wine prefix's "dosdevices/c:" and "drive_c").
    void AddInput(const std::string& path);
    // Adds the file as an input of the given type (which the document must
    // have), checked or not, with a target directory of its own when given;
    // neither detection nor the deny list decide. Nothing when an input
    // already names it.
    void AddInputAs(const std::string& path, const CMcFileType& type, bool select,
                    std::optional<std::string> ownTargetDir = std::nullopt);
    // The input that path would duplicate: one with that path ignoring
    // case, or one naming the same file once links are resolved.
    std::optional<std::string> GetSameInput(std::string_view path) const;
    void RemoveInput(std::string_view path);
    // The automatic package search (the body of a job). It starts at the
    // first input that no earlier search has seen since the search paths,
    // the deny list, the file types or the inputs last changed otherwise
    // than by adding; so adding files searches only from them. Progress
    // counts the imports looked up in each selected search path. A cancel
    // request stops it; what it added until then stays.
    void SearchPackages();
    // Asks a running document job to stop (the search looks between two
    // imports); RunJob clears the request before a job starts.
    void RequestCancel() { cancelRequested_ = true; }
    bool IsCancelRequested() const { return cancelRequested_.load(); }
    void ClearCancel() { cancelRequested_ = false; }
    const CMcInput_l& GetInputs() const { return inputs_; }
    // Sets the check mark of every input with that path and marks the
    // document modified (McDoc.cpp).
    void SetInputSelect(std::string_view path, bool select);

    // ---- Zip settings ----
    int GetZipPathMode() const { return zipPathMode_; }
    void SetZipPathMode(int mode);
    int GetZipCompressMode() const { return zipCompressMode_; }
    void SetZipCompressMode(int mode);
    const std::string& GetZipComment() const { return zipComment_.Get(); }
    void SetZipComment(std::string_view text);

    // ---- GZip settings ----
    int GetGZipPathMode() const { return gzipPathMode_; }
    void SetGZipPathMode(int mode);
    int GetGZipCompressMode() const { return gzipCompressMode_; }
    void SetGZipCompressMode(int mode);
    const std::string& GetGZipComment() const { return gzipComment_.Get(); }
    void SetGZipComment(std::string_view text);

    // ---- Readme template ----
    const std::string& GetReadmeName() const { return readmeName_.Get(); }
    void SetReadmeName(std::string_view text);
    const std::string& GetReadmeEmail() const { return readmeEmail_.Get(); }
    void SetReadmeEmail(std::string_view text);
    const std::string& GetReadmeWebsite() const { return readmeWebsite_.Get(); }
    void SetReadmeWebsite(std::string_view text);
    // 0 "Auto", 1 "None", 2 "Manual".
    int GetReadmeNaming() const { return readmeNaming_; }
    void SetReadmeNaming(int naming);
    const std::string& GetReadmeFileName() const { return readmeFileName_.Get(); }
    void SetReadmeFileName(std::string_view text);
    bool GetReadmeHtml() const { return readmeHtml_; }
    void SetReadmeHtml(bool html);
    const std::string& GetReadmeText() const { return readmeText_.Get(); }
    void SetReadmeText(std::string_view text);

    // ---- UMOD settings ----
    const std::string& GetUmodProductName() const { return umodProductName_.Get(); }
    void SetUmodProductName(std::string_view text);
    int GetUmodProductVer() const { return umodProductVer_; }
    void SetUmodProductVer(int version);
    const std::string& GetUmodSetupTitle() const { return umodSetupTitle_.Get(); }
    void SetUmodSetupTitle(std::string_view text);
    const std::string& GetUmodAutopTitle() const { return umodAutopTitle_.Get(); }
    void SetUmodAutopTitle(std::string_view text);
    int GetUmodType() const { return umodType_; }
    void SetUmodType(int type);
    int GetUmodArchive() const { return umodArchive_; }
    void SetUmodArchive(int archive);
    int GetUmodUtVer() const { return umodUtVer_; }
    void SetUmodUtVer(int version);
    int GetUmodUt2k3Ver() const { return umodUt2k3Ver_; }
    void SetUmodUt2k3Ver(int version);
    // What the installer adds to the game's ini files, one
    // "File.ini,Section.Key=Value" per line (as a package's own manifest
    // said it, kept by import); none by default.
    const std::string& GetUmodAddIni() const { return umodAddIni_.Get(); }
    void SetUmodAddIni(std::string_view text);

    // ---- Redirect settings: the Redirect page's choices ----
    // 0 the project's inputs, 1 a game server's folder.
    int GetRedirectSource() const { return redirectSource_; }
    void SetRedirectSource(int source);
    // The folder the compressed files go into.
    const std::string& GetRedirectFolder() const { return redirectFolder_.Get(); }
    void SetRedirectFolder(std::string_view folder);
    // 0 by package version, 1 always .uz, 2 always .uz2.
    int GetRedirectFormat() const { return redirectFormat_; }
    void SetRedirectFormat(int format);
    // The .uz signature: 0 1234 (the games' ucc compress), 1 5678.
    int GetRedirectSignature() const { return redirectSignature_; }
    void SetRedirectSignature(int signature);
    // The game or server folder whose packages the redirect serves.
    const std::string& GetRedirectServerFolder() const { return redirectServerFolder_.Get(); }
    void SetRedirectServerFolder(std::string_view folder);
    // Whether files of packages that left the server are removed.
    bool GetRedirectPrune() const { return redirectPrune_; }
    void SetRedirectPrune(bool prune);

    // ---- Progress of a document job ----
    // The text, position and total are read and written only between
    // LockProgress and UnlockProgress; IsFinished may be read without it.
    void LockProgress() { progressLock_.Lock(); }
    void UnlockProgress() { progressLock_.Unlock(); }
    CCpuMutex& GetProgressLock() { return progressLock_; }
    const std::string& GetProgressText() const { return progressText_; }
    void SetProgressText(std::string_view text) { progressText_.assign(text); }
    int GetProgressPosition() const { return progressPosition_; }
    void SetProgressPosition(int position) { progressPosition_ = position; }
    int GetProgressTotal() const { return progressTotal_; }
    void SetProgressTotal(int total) { progressTotal_ = total; }
    bool IsFinished() const { return finished_.load(); }
    void SetFinished(bool finished) { finished_.store(finished); }

    // ---- Progress and cancel state of archive jobs ----
    CZipNotification& GetZipNotification() { return zipNotification_; }

private:
    // A change of what the package search depends on: it searches every
    // input again next time.
    void Touch() {
        modified_ = true;
        searchedInputs_ = 0;
    }
    // A change of a setting or of an added input: the search's past work stands.
    void TouchSetting() { modified_ = true; }
    // Removes the inputs of the type named and every input sharing a path with them.
    void RemoveInputsOfType(const std::string& name);
    // Rebuilds the index of input paths from the list.
    void IndexInputs();
    // The times and sizes of the selected search paths and of the first
    // inputs: a search goes on from where the last one ended only while
    // they stay the same.
    std::vector<std::pair<std::int64_t, std::int64_t>> SearchStamps(std::size_t inputs) const;

    bool modified_ = false;
    CMcFile projectFile_;
    CMcString_l paths_;
    CMcString_l denyList_;
    CMcFileType_l fileTypes_;
    CMcInput_l inputs_;
    // Beside the list: the lower-case path of every input, once per input,
    // so that HasInput does not walk the list.
    std::unordered_multiset<std::string> inputPaths_;
    // The lower-case canonical path of every input -> the input's path.
    // Resolving a path takes a few system calls per folder of it, so the
    // map is made when first asked for (adding inputs), not when a project
    // is read for a release.
    const std::unordered_multimap<std::string, std::string>& InputFiles() const;
    mutable std::unordered_multimap<std::string, std::string> inputFiles_;
    mutable bool inputFilesReady_ = false;
    mutable std::mutex inputFilesMutex_;
    // Inputs [0, searchedInputs_) have been searched (see SearchPackages).
    std::size_t searchedInputs_ = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> searchStamps_;
    std::atomic<bool> cancelRequested_{false};
    int zipPathMode_ = 0;
    int zipCompressMode_ = 0;
    CMcMemo zipComment_;
    int gzipPathMode_ = 0;
    int gzipCompressMode_ = 0;
    CMcMemo gzipComment_;
    std::string progressText_;
    int progressPosition_ = 0;
    int progressTotal_ = 0;
    std::atomic<bool> finished_{false};
    CCpuMutex progressLock_;
    CZipNotification zipNotification_;
    CMcFile archiveFile_;
    CMcString readmeName_;
    CMcString readmeEmail_;
    CMcString readmeWebsite_;
    int readmeNaming_ = 0;
    CMcString readmeFileName_;
    bool readmeHtml_ = false;
    CMcMemo readmeText_;
    CMcString umodProductName_;
    CMcString gameFolder_;
    int umodProductVer_ = 0;
    CMcString umodSetupTitle_;
    CMcString umodAutopTitle_;
    int umodType_ = 0;
    int umodArchive_ = 0;
    int umodUtVer_ = 0;
    int umodUt2k3Ver_ = 0;
    CMcMemo umodAddIni_;
    int redirectSource_ = 0;
    CMcString redirectFolder_;
    int redirectFormat_ = 0;
    int redirectSignature_ = 0;
    CMcString redirectServerFolder_;
    bool redirectPrune_ = false;
};
