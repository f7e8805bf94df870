// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The Archive page of the main window: the project file's name above a page
// control with the Zip, GZip and UMOD pages, which edit the settings of the
// release archives and write them, and the Redirect page (RedirectPage.h).
//
// The UMOD page is built with all its controls and handlers, but its tab is
// hidden and the page disabled for the program's whole run.
//
// Like every page of the window, these pages keep no state: each change
// writes through to the document, and each refresh shows the document.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packaging/ReleaseRecipe.h"

class CMcDoc;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TMcDialog;
class TMcPanel;
class TMcRadioGroup;
class TMcRedirectPage;

// The texts, object names and document settings of one of the two archive
// settings pages (Zip or GZip); see ArchivePage.cpp.
struct SArchiveSettings;

// The Zip or the GZip page: path-name and compression groups, a text with
// its four buttons (new, load, save, fill from the readme template) and the
// button that writes the archive.
class TMcArchiveSettingsPage : public QWidget {
    Q_OBJECT
public:
    TMcArchiveSettingsPage(TMcDialog& window, const SArchiveSettings& settings, QWidget* parent);
    void Refresh();

    // The handlers of the text's buttons and of the save button.
    void NewText();
    void OpenText();
    void SaveText();
    void MakeTextFromTemplate();
    void SaveArchive();

private:
    TMcDialog& window_;
    const SArchiveSettings& settings_;
    TMcRadioGroup* pathGroup_;
    TMcRadioGroup* compressGroup_;
    QToolButton* newButton_;
    QToolButton* openButton_;
    QToolButton* saveTextButton_;
    QToolButton* wizardButton_;
    QPlainTextEdit* memo_;
    QPushButton* saveButton_;
};

// The UMOD page (never shown): product name and version, window titles,
// minimum engine versions, UMOD type and archiving.
class TMcUmodPage : public QWidget {
    Q_OBJECT
public:
    TMcUmodPage(TMcDialog& window, QWidget* parent);
    void Refresh();
    void SaveUmod();

private:
    void Connect(QLineEdit* edit, void (CMcDoc::*set)(std::string_view));
    void ConnectNumber(QLineEdit* edit, void (CMcDoc::*set)(int));
    void Connect(TMcRadioGroup* group, void (CMcDoc::*set)(int));

    TMcDialog& window_;
    QLineEdit* productEdit_;
    QLineEdit* versionEdit_;
    QLineEdit* setupTitleEdit_;
    QLineEdit* autoPlayTitleEdit_;
    QLineEdit* utVersionEdit_;
    QLineEdit* ut2k3VersionEdit_;
    TMcRadioGroup* typeGroup_;
    TMcRadioGroup* archiveGroup_;
    QPushButton* saveButton_;
};

class TMcArchivePage : public QWidget {
    Q_OBJECT
public:
    explicit TMcArchivePage(TMcDialog& window);
    // Selects the first page of every page control of the tab.
    void SelectFirstPages();
    // Refreshes the page from the document (the refresh guard is raised).
    void Refresh();

    TMcArchiveSettingsPage& GetZipPage() { return *zipPage_; }
    TMcArchiveSettingsPage& GetGZipPage() { return *gzipPage_; }
    TMcUmodPage& GetUmodPage() { return *umodPage_; }
    TMcRedirectPage& GetRedirectPage() { return *redirectPage_; }

private:
    TMcDialog& window_;
    TMcPanel* projectPanel_;
    QTabWidget* pages_;
    TMcArchiveSettingsPage* zipPage_;
    TMcArchiveSettingsPage* gzipPage_;
    TMcUmodPage* umodPage_;
    TMcRedirectPage* redirectPage_;
};

// The questions of a release as the window asks them: with errors, the
// release check's list in a query whose default answer is not to write
// (warnings pass); a file that is there is replaced as replace says (the
// save dialog asked before the file was chosen; the Replace box of the
// redirect folder), or refused with "File exists".
class CWindowReleaseQueries final : public IReleaseQueries {
public:
    explicit CWindowReleaseQueries(bool replace) : replace_(replace) {}
    bool ReplaceExisting(const std::string& path, const std::string& note) override;
    bool WriteDespiteFindings(const std::vector<SMcFinding>& findings, bool hasErrors) override;

private:
    bool replace_;
};

// The window's way through a release of recipe: the release check with
// what the window knows of the games (the stock data beside the program,
// the project's game folder or the installed games) and its question,
// then the output chooseOutput gives, then the job behind the compression
// progress dialog. Nothing when a question or a dialog was answered no; a
// refused output is the outcome's error, as a failed job's is.
std::optional<SMcRecipeResult> MakeWindowRelease(TMcDialog& window, EMcReleaseKind kind,
                                                 IReleaseQueries& queries,
                                                 const std::function<std::optional<std::string>()>& chooseOutput,
                                                 const SMcRedirectOptions& redirect = {});

// "UmodProductVer" and the other numbers typed into a four-digit field:
// leading zeros dropped, then read as a decimal number; anything that is not
// a number gives 0.
int MaskedNumber(const QString& text);
