// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// TMcDialog: the main window. It owns the one project document and shows
// it on three pages: Project, Files and Archive.
//
// The window keeps no project data of its own. Every handler changes the
// document through its operations and then calls Populate, which refreshes
// the active page from the document. While a refresh runs the refresh guard
// is raised, and change handlers return at once, so that filling a control
// never writes back into the document.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "project/McDoc.h"
#include "ui/ProgressDialogs.h"

class QCloseEvent;
class QTabWidget;
class TMcProjectPage;
class TMcFilesPage;
class TMcArchivePage;

class TMcDialog : public QWidget {
    Q_OBJECT
public:
    // Loads the start-up defaults for the executable at exePath. A failure of
    // the default project is thrown (a CError) before the window exists.
    explicit TMcDialog(const std::string& exePath, QWidget* parent = nullptr);
    ~TMcDialog() override;

    CMcDoc& GetDoc() { return doc_; }
    const CMcDoc& GetDoc() const { return doc_; }
    const std::string& GetExePath() const { return exePath_; }

    // Refreshes the active page unless a refresh is running.
    void Populate();
    // Whether a refresh is running (change handlers then do nothing).
    bool IsRefreshing() const { return guard_ != 0; }

    // Raises the refresh guard for its lifetime.
    class CGuard {
    public:
        explicit CGuard(TMcDialog& window) : window_(window) { ++window_.guard_; }
        ~CGuard() { --window_.guard_; }
        CGuard(const CGuard&) = delete;
        CGuard& operator=(const CGuard&) = delete;

    private:
        TMcDialog& window_;
    };

    // The views that jobs started from the window show.
    IDocProgressView& GetDocProgressView() { return docView_; }
    IArchiveProgressView& GetArchiveProgressView() { return archiveView_; }

    // Opens a project file as the Open button does, without the questions.
    // Returns false (after showing the error) when it could not be read.
    bool OpenProject(const std::string& path);

    TMcProjectPage& GetProjectPage() { return *projectPage_; }
    TMcFilesPage& GetFilesPage() { return *filesPage_; }
    TMcArchivePage& GetArchivePage() { return *archivePage_; }

    // Called when New or Open replaced the project: what the pages show of
    // the one before (the redirect report) is cleared.
    void ProjectReplaced();

signals:
    void projectReplaced();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CMcDoc doc_;
    std::string exePath_;
    int guard_ = 0;
    CMcDocProgressView docView_;
    CMcArchiveProgressView archiveView_;
    QTabWidget* pages_ = nullptr;
    TMcProjectPage* projectPage_ = nullptr;
    TMcFilesPage* filesPage_ = nullptr;
    TMcArchivePage* archivePage_ = nullptr;
};

// The window's caption and the application's title.
// "Modcrate - V" and the program's version, as --version gives it.
extern const char* const kWindowCaption;
inline constexpr const char* kApplicationTitle = "Modcrate";
