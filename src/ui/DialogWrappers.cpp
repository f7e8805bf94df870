// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/DialogWrappers.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <exception>
#include <filesystem>
#include <new>

#include "foundation/CodePage.h"
#include "foundation/Error.h"
#include "foundation/SafeOutput.h"
#include "foundation/Text.h"
#include "foundation/UserMessage.h"
#include "project/Job.h"
#include "project/McArchiveImport.h"
#include "ui/McAskDisposalDialog.h"
#include "ui/McDialog.h"
#include "ui/McFileDialogs.h"
#include "ui/McImportDialog.h"
#include "ui/McReadmePreviewDialog.h"
#include "ui/UiControls.h"

namespace {
// The wrappers here put a modal question or notice in front of the user and turn the outcome into
// a bool, an optional or nothing, so that callers handle no dialog classes. Most first look at
// g_answers: if it is set and holds the matching function, that function answers; otherwise the
// real dialog runs, so a partly filled set leaves the remaining dialogs live. Errors pass through
// the ErrorText or PathAndReason formatting before they reach the ShowError and ShowWarning boxes.
// AddInputs and ImportArchiveFile build on these wrappers: they change the window's document
// through RunJob, catch what it throws and finish with Populate so that the window shows the
// result.
const SMcDialogAnswers* g_answers = nullptr;

// The lines of a text file: each ends in CR LF, LF or a lone CR; a final
// line end opens no further line.
QString JoinFileLines(const QByteArray& data) {
    QString text = QString::fromUtf8(
        AnyToUtf8(std::string_view(data.constData(), static_cast<std::size_t>(data.size()))));
    // CR LF has to go first: with the lone CR replaced before it, each CR LF would become two line
    // ends. "a\r\nb\rc\n" becomes "a\nb\nc\n" here and "a\nb\nc" after the chop.
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    // Only one line end is dropped, so a file that ends in an empty line keeps it: "a\n\n" gives
    // "a\n".
    if (text.endsWith('\n')) text.chop(1);
    return text;
}

}  // namespace

void SetDialogAnswers(const SMcDialogAnswers* answers) {
    g_answers = answers;
}
const SMcDialogAnswers* GetDialogAnswers() {
    return g_answers;
}

QWidget* DialogParent() {
    // This is null when no window of the program is active; the dialog then opens as a top-level
    // window without a parent.
    return QApplication::activeWindow();
}

bool AskDisposal(const std::string& question) {
    if (g_answers && g_answers->askDisposal) return g_answers->askDisposal(question);
    TMcAskDisposalDialog dialog(ToQ(question), DialogParent());
    return dialog.exec() == QDialog::Accepted;
}

bool AskWriteRelease(const std::vector<std::string>& problems) {
    if (g_answers && g_answers->askWriteRelease) return g_answers->askWriteRelease(problems);
    QStringList lines;
    for (const std::string& problem : problems) lines.push_back(PathToQ(problem));
    TMcAskDisposalDialog dialog("This release has problems:", lines, "Write it anyway ?", DialogParent());
    return dialog.exec() == QDialog::Accepted;
}

std::optional<std::string> AskOpenFile(const std::string& mask) {
    if (g_answers && g_answers->askOpenFile) return g_answers->askOpenFile(mask);
    TMcOpenDialog dialog(DialogParent());
    dialog.SetMask(ToQ(mask));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return PathFromQ(dialog.FileName());
}

std::optional<std::string> AskSaveFile(const std::string& mask, const std::string& defaultName) {
    if (g_answers && g_answers->askSaveFile) return g_answers->askSaveFile(mask, defaultName);
    TMcSaveDialog dialog(DialogParent());
    dialog.SetDefaultBaseName(defaultName);
    dialog.SetMask(ToQ(mask));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return PathFromQ(dialog.FileName());
}

// False covers both a cancelled dialog, which shows nothing, and a failed write, which has already
// been reported; callers need not show an error of their own.
bool SaveMemoText(QPlainTextEdit* memo) {
    const auto path = AskSaveFile("*.txt", "Untitled");
    if (!path) return false;
    std::string data;
    const std::string text = FromQ(memo->toPlainText());
    for (std::string_view line : SplitLines(text)) {
        data.append(line);
        data.append("\r\n");
    }
    // The file is replaced only once the new one is complete: a failed write
    // leaves the old file as it was and no partial file behind.
    try {
        CSafeOutput file(*path);
        file.Write(data.data(), data.size());
        file.Commit();
    } catch (const CError& e) {
        ShowFileError(*path, ToQ(e.GetMessage()));
        return false;
    }
    return true;
}

// The memo is touched only after the whole file was read without an error, so a failed open or
// read leaves its text as it was. Populate runs in every case, even after a cancel.
bool LoadMemoText(TMcDialog& window, QPlainTextEdit* memo) {
    bool loaded = false;
    if (const auto path = AskOpenFile("*.txt")) {
        QFile file(PathToQ(*path));
        // Opened without the text flag, so the bytes arrive unchanged and JoinFileLines alone
        // decides what a line end is.
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray data = file.readAll();
            if (file.error() == QFileDevice::NoError) {
                memo->setPlainText(JoinFileLines(data));
                loaded = true;
            }
        }
        // Serves a failed open and a failed read alike, since QFile keeps the reason of either in
        // errorString.
        if (!loaded) ShowFileError(*path, file.errorString());
    }
    window.Populate();
    return loaded;
}

void AddFiles(TMcDialog& window) {
    if (g_answers && g_answers->addFiles) {
        g_answers->addFiles(window);
    } else {
        TMcAddFilesDialog dialog(DialogParent());
        dialog.SetWindow(window);
        dialog.exec();
    }
    window.Populate();
}

void ShowReadme(const std::string& text) {
    if (g_answers && g_answers->showReadme) {
        g_answers->showReadme(text);
        return;
    }
    TMcReadmePreviewDialog dialog(DialogParent());
    dialog.SetText(ToQ(text));
    dialog.exec();
}

void ShowError(const QString& text) {
    if (g_answers && g_answers->showError) {
        g_answers->showError(text);
        return;
    }
    QMessageBox::critical(DialogParent(), kApplicationTitle, text);
}

void ShowWarning(const QString& text) {
    if (g_answers && g_answers->showWarning) {
        g_answers->showWarning(text);
        return;
    }
    QMessageBox::warning(DialogParent(), kApplicationTitle, text);
}

void ShowError(const CError& error) {
    const QString text = ErrorText(error);
    if (error.IsWarning())
        ShowWarning(text);
    else
        ShowError(text);
}

void ShowMessage(const QString& text) {
    if (g_answers && g_answers->showMessage) {
        g_answers->showMessage(text);
        return;
    }
    QMessageBox::information(DialogParent(), kApplicationTitle, text);
}

namespace {

QString JoinParts(const std::vector<std::string>& parts, std::size_t first) {
    std::string text;
    // The separator depends on the text so far, not on the index, so the first part joined gets
    // none whatever first is: {"a", "b", "c"} from 1 gives "b: c".
    for (std::size_t i = first; i < parts.size(); ++i) text += (text.empty() ? "" : ": ") + parts[i];
    return ToQ(text);
}

// The parts as a file, a line end and the reason.
QString FileAndReason(const std::vector<std::string>& parts, const std::string& message) {
    // With a single part there is no file to set apart, so it is shown alone; with none, the raw
    // message is shown rather than an empty box. {"a.zip", "entry 3", "bad data"} gives "a.zip:",
    // a line end and "entry 3: bad data".
    if (parts.size() < 2) return ToQ(parts.empty() ? message : parts.front());
    return ToQ(parts.front()) + ":\n" + JoinParts(parts, 1);
}

// The path, a line end and the reason, which may name the file itself
// after the functions it passed.
QString PathAndReason(const std::string& path, const std::vector<std::string>& parts) {
    // A reason that begins with the same path loses that part, so the path is not shown twice. A
    // lone part equal to the path is kept, as dropping it would leave no reason at all.
    if (parts.size() > 1 && parts.front() == path) return PathToQ(path) + ":\n" + JoinParts(parts, 1);
    return PathToQ(path) + ":\n" + JoinParts(parts, 0);
}

}  // namespace

QString ErrorText(const std::string& message) {
    return FileAndReason(UserMessageParts(message), message);
}

QString ErrorText(const CError& error) {
    return FileAndReason(UserMessageParts(error), error.GetMessage());
}

void ShowFileError(const std::string& path, const QString& reason) {
    ShowError(PathAndReason(path, UserMessageParts(FromQ(reason))));
}

void ShowFileError(const std::string& path, const CError& error) {
    const QString text = PathAndReason(path, UserMessageParts(error));
    if (error.IsWarning())
        ShowWarning(text);
    else
        ShowError(text);
}

QString FailureReason(const std::exception& failure) {
    // The standard library's own text for this failure is often just the type's name, which would
    // tell the user nothing.
    if (dynamic_cast<const std::bad_alloc*>(&failure)) return "Out of memory";
    return QString::fromLocal8Bit(failure.what());
}

void AddInputs(TMcDialog& window, const std::vector<std::string>& paths) {
    CMcDoc& doc = window.GetDoc();
    try {
        // These are gathered rather than thrown, so one such file does not keep the others from
        // being added, and a single box lists them together.
        QStringList refused;  // files already in the project under another name
        for (const std::string& path : paths) {
            // A path that is itself an input skips the comparison and goes on to AddInput, so the
            // "same file" text is kept for a file known under a different path.
            const auto same = doc.HasInput(path) ? std::nullopt : doc.GetSameInput(path);
            if (same)
                refused.push_back(PathToQ(path) + ": the same file as the input " + PathToQ(*same));
            else
                doc.AddInput(path);
        }
        if (!refused.isEmpty()) ShowError(refused.join("\n"));
        // The search runs once for the whole batch, after the last path was handled, not once per
        // file.
        RunJob(doc, SearchPackagesJob, kSearchJobTitle, &window.GetDocProgressView());
    } catch (const CError& e) {
        // CError has its own handler so that it keeps its warning level and its file and reason
        // layout; FailureReason would use only its plain text.
        ShowError(e);
    } catch (const std::exception& e) {
        ShowError(FailureReason(e));
    }
    window.Populate();
}

std::optional<SMcImportChoice> AskImport(const std::string& archive, const std::string& proposed,
                                         bool offerAdd) {
    if (g_answers && g_answers->askImportFolder) {
        std::optional<std::string> folder = g_answers->askImportFolder(archive, proposed);
        if (!folder) return std::nullopt;
        // Joining the open project needs offerAdd, a set function and a yes from it; if one of
        // them is lacking, the result is a new project.
        const bool add = offerAdd && g_answers->askImportAddToOpen && g_answers->askImportAddToOpen();
        return SMcImportChoice{*folder, !add};
    }
    TMcImportDialog dialog(PathToQ(std::filesystem::path(archive).filename().string()), PathToQ(proposed),
                           offerAdd, DialogParent());
    // An accepted dialog with an empty folder counts as cancelled, so a returned choice has a
    // folder to unpack into.
    if (dialog.exec() != QDialog::Accepted || dialog.Folder().isEmpty()) return std::nullopt;
    return SMcImportChoice{PathFromQ(dialog.Folder()), dialog.NewProject()};
}

void ImportArchiveFile(TMcDialog& window, const std::string& archive, bool offerAdd) {
    namespace fs = std::filesystem;
    CMcDoc& doc = window.GetDoc();
    const std::string& projectDir = doc.GetProjectFile().GetDir();
    // Without offerAdd the project's folder is ignored even if there is one, and the proposal lies
    // beside the archive. With offerAdd and a project in /work, a release named Foo is proposed as
    // /work/Foo.
    const fs::path base =
        offerAdd && !projectDir.empty() ? fs::path(projectDir) : fs::absolute(archive).parent_path();
    const std::string name = ArchiveReleaseName(archive);
    const std::optional<SMcImportChoice> chosen =
        AskImport(archive, (base / name).lexically_normal().string(), offerAdd);
    if (!chosen) return;
    // Only a new project discards the open document, so adding to it asks nothing. The question
    // comes before anything is unpacked, and a no ends the import with nothing changed.
    if (chosen->newProject && doc.IsModified() && !AskDisposal("Erase document anyway ?")) return;
    const std::string dir = fs::absolute(chosen->folder).lexically_normal().string();
    try {
        // Declared outside the job because the unpacked import has to outlive it: the job only
        // fills it, and the steps after it still need Holds and Commit.
        std::optional<CMcArchiveImport> staged;
        RunJob(
            doc,
            [&](CMcDoc& d) {
                staged.emplace(d, archive, dir);
                return 0;
            },
            kImportJobTitle, &window.GetDocProgressView());
        // Catches a job that returned without having filled staged; going on would use an empty
        // optional.
        if (!staged) throw CError(archive, "Not unpacked");
        if (chosen->newProject) {
            // The open document is reset only now, after unpacking succeeded; an archive that
            // fails to unpack throws before this point. The new project's path is set before
            // Commit, which then works on the fresh document.
            doc.LoadDefaults(window.GetExePath());
            doc.SetReadmeText("");  // the release carries its own
            // The folder names the project: /work/Foo gives /work/Foo/Foo.mcp, or
            // /work/Foo/Foo-import.mcp if the archive brought a file of the first name.
            std::string project = (fs::path(dir) / (fs::path(dir).filename().string() + ".mcp")).string();
            // The release's own project file stays one of its files.
            if (staged->Holds(project))
                project = (fs::path(dir) / (fs::path(dir).filename().string() + "-import.mcp")).string();
            doc.SetProjectFile(project);
        }
        const SMcImportResult result = staged->Commit(doc);
        // Set after Commit so that the new project, which has not been written yet, counts as
        // unsaved and a later import into a new project asks before dropping it.
        if (chosen->newProject) doc.SetModified(true);
        QStringList problems;
        for (const SArchiveItem& item : result.report.items)
            if (item.refused) problems << ToQ(item.name + ": " + item.note);
        // An empty fileType marks a file that was unpacked but did not become an input. Installer
        // data is left out of the list, since its absence from the project needs no action from
        // the user.
        for (const SMcImportedFile& file : result.files)
            if (file.fileType.empty() && !file.note.starts_with("installer data"))
                problems << PathToQ(file.path) + ": not added, " + ToQ(file.note);
        // The import has already been committed here; the box reports what is lacking and undoes
        // nothing.
        if (!problems.isEmpty())
            ShowError("Some of " + PathToQ(archive) + " was not imported:\n" + problems.join("\n"));
    } catch (const CError& e) {
        ShowError(ToQ(e.GetMessage()));
    } catch (const std::exception& e) {
        ShowError(FailureReason(e));
    }
    window.Populate();
}

void AskImportArchive(TMcDialog& window) {
    // Passing true lets the user choose between a new project and the open one. A cancelled file
    // dialog ends here, without a Populate.
    if (const auto archive = AskOpenFile(kImportArchiveMask)) ImportArchiveFile(window, *archive, true);
}
