// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The program's own dialogs, reached through small wrappers: the query
// before changes are lost, Open and Save of a file, adding files to the
// project, and the readme preview; plus the message box of a failure.
//
// Every dialog is made by its wrapper, shown modally and released before
// the wrapper returns. Tests answer the wrappers through SMcDialogAnswers
// instead of a person.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"

class CMcDoc;
class QPlainTextEdit;
class QWidget;
class TMcDialog;

// Asked before "New" empties a readme template or an archive comment.
inline constexpr const char* kEraseTextQuestion = "Erase the text anyway ?";
// "Erase document anyway ?" and the other questions: true on OK.
bool AskDisposal(const std::string& question);
// Before a release with problems is written: "This release has problems:",
// the list, then "Write it anyway ?"; true on OK (Cancel is the default).
bool AskWriteRelease(const std::vector<std::string>& problems);
// The chosen file's full path, or nothing when cancelled.
std::optional<std::string> AskOpenFile(const std::string& mask);
// The path in the file name edit, or nothing when cancelled.
std::optional<std::string> AskSaveFile(const std::string& mask, const std::string& defaultName);
// Asks for a "*.txt" file ("Untitled") and writes the memo's lines to it,
// each ended by CR LF. Returns whether a file was written.
bool SaveMemoText(QPlainTextEdit* memo);
// Asks for a "*.txt" file and loads its lines into the memo; then the
// window's Populate. Returns whether a file was loaded.
bool LoadMemoText(TMcDialog& window, QPlainTextEdit* memo);
// The Add files dialog for the window's document; then Populate.
void AddFiles(TMcDialog& window);
// The readme preview dialog with the text.
void ShowReadme(const std::string& text);
// A failure the user must see: a message box with the text.
void ShowError(const QString& text);
// A warning the user should see: a warning box with the text.
void ShowWarning(const QString& text);
// An error as ErrorText gives it, in a warning box for a Warning, else in
// the error box.
void ShowError(const CError& error);
// An error message as the user sees it: the innermost file, a line end and
// the reason, without the names of the functions it passed.
QString ErrorText(const std::string& message);
// The same for an error, a file it marks shown whole.
QString ErrorText(const CError& error);
// A notice the user must read (no failure): a message box with the text.
void ShowMessage(const QString& text);
// A failure that concerns a file: its path, then the reason.
void ShowFileError(const std::string& path, const QString& reason);
// The same for an error (a Warning in a warning box).
void ShowFileError(const std::string& path, const CError& error);
// The reason of a failure that is not the program's own error: "Out of
// memory", or the library's text.
QString FailureReason(const std::exception& failure);
// Adds the files as inputs (the document refuses duplicates, denied files
// and files no type accepts), runs the package search behind its progress
// dialog, shows a failure, and refreshes the window.
void AddInputs(TMcDialog& window, const std::vector<std::string>& paths);

// The folder to unpack the archive into, proposed and editable, and with
// offerAdd whether the files make a new project (the default) or join the
// open one; nothing when cancelled.
struct SMcImportChoice {
    std::string folder;
    bool newProject = true;
};
std::optional<SMcImportChoice> AskImport(const std::string& archive, const std::string& proposed,
                                         bool offerAdd);
// The masks of the archives Import archive opens.
inline constexpr const char* kImportArchiveMask =
    "*.zip;*.7z;*.rar;*.tar;*.gz;*.tgz;*.bz2;*.xz;*.umod;*.ut2mod";
// Unpacks the archive into the folder the user confirms (proposed: one named
// after the release, beside the project file, or beside the archive when
// the project has none) behind the Working progress dialog, shows what was
// refused, and refreshes the window. The files make a new project (after
// the question whether to drop unsaved changes), a project file named after
// the folder in it (not yet saved), unless offerAdd and the user chooses to
// add them to the open project.
void ImportArchiveFile(TMcDialog& window, const std::string& archive, bool offerAdd);
// The Import archive button: asks for the archive, then ImportArchiveFile.
void AskImportArchive(TMcDialog& window);

// Stand-ins for the dialogs, for tests: each set member answers its
// wrapper instead of the dialog. ShowError's stand-in receives the text.
struct SMcDialogAnswers {
    std::function<bool(const std::string& question)> askDisposal;
    std::function<bool(const std::vector<std::string>& problems)> askWriteRelease;
    std::function<std::optional<std::string>(const std::string& mask)> askOpenFile;
    std::function<std::optional<std::string>(const std::string& mask, const std::string& defaultName)>
        askSaveFile;
    std::function<void(TMcDialog& window)> addFiles;
    std::function<void(const std::string& text)> showReadme;
    std::function<void(const QString& text)> showError;
    std::function<std::optional<std::string>(const std::string& archive, const std::string& proposed)>
        askImportFolder;
    // Whether the imported files join the open project; unset: a new project.
    std::function<bool()> askImportAddToOpen;
    std::function<void(const QString& text)> showMessage;
    std::function<void(const QString& text)> showWarning;
};
// Installs stand-ins (nullptr removes them). The caller keeps them alive.
void SetDialogAnswers(const SMcDialogAnswers* answers);
const SMcDialogAnswers* GetDialogAnswers();

// Dialogs of the window are centred on the desktop and parented to the
// window that is active, so that they stay on top of it.
QWidget* DialogParent();
