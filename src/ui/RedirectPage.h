// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The Redirect page of the Archive tab: the compressed packages a game
// server's download redirect serves (.uz, .uz2), written into a folder on
// every core behind the compression progress dialog. The source is the
// project's checked inputs or a game server's folder, whose redirect folder
// is kept in step with it (ServerRedirect.h): Show Plan lists what Save
// would write, keep and remove. The project keeps the source, the folders,
// the format, the .uz signature and the prune choice; whether existing
// files are replaced is chosen for the run. The report lists what the last
// run wrote and which packages were not worth compressing.
#pragma once

#include <QWidget>
#include <optional>

#include "packaging/RedirectRelease.h"
#include "packaging/ReleaseRecipe.h"
#include "packaging/ServerRedirect.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TMcDialog;
class TMcRadioGroup;

class TMcRedirectPage : public QWidget {
    Q_OBJECT
public:
    TMcRedirectPage(TMcDialog& window, QWidget* parent);
    void Refresh();

    // The options the controls show.
    SMcRedirectOptions Options() const;
    // Chooses the folder through the folder dialog.
    void ChooseFolder();
    // Writes the files (asking for a folder when none is given) and shows
    // the report; a failure is shown, a cancel is not.
    void SaveRedirect();

    // Server folder mode: Save writes the server's redirect folder, Show
    // Plan lists its steps without writing.
    bool ServerSource() const;
    // The server's options as the controls show them.
    SMcServerOptions ServerOptions(bool dryRun) const;
    void ChooseServerFolder();
    void Save();
    void ShowPlan();
    void SaveServerRedirect();

private:
    void ShowReport(const SMcRedirectResult& result);
    // The release of the server folder's redirect folder with the server's
    // options (asking for the folder when none is given, and for the
    // redirect folder); nothing when the user cancels or the folder is no
    // game or server folder, which is shown.
    std::optional<CServerRedirectRecipe> ChooseServer(bool dryRun);
    // Show Plan (dryRun) or Save of the server folder: the recipe's run with
    // the window's answers, its report and a failure shown.
    void RunServerRedirect(bool dryRun);
    void ShowServerReport(const SMcServerSet& set, const SMcServerResult& result, bool dryRun);
    // The project's redirect settings into the controls, and back.
    void ShowSettings();
    void ConnectSettings();

    TMcDialog& window_;
    TMcRadioGroup* formatGroup_;
    TMcRadioGroup* signatureGroup_;
    QLineEdit* folderEdit_;
    QToolButton* folderButton_;
    QCheckBox* replaceBox_;
    QPlainTextEdit* report_;
    QPushButton* saveButton_;
    TMcRadioGroup* sourceGroup_;
    QLineEdit* serverEdit_;
    QToolButton* serverButton_;
    QCheckBox* pruneBox_;
    QPushButton* planButton_;
};
