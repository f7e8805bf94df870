// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The Redirect page of the Archive tab: the compressed packages a game
// server's download redirect serves (.uz, .uz2), written into a folder on
// every core behind the compression progress dialog. The format, the .uz
// signature, the folder and whether existing files are replaced are chosen
// here for the run; the project does not store them. The report lists what
// the last run wrote and which packages were not worth compressing.
#pragma once

#include <QWidget>

#include "packaging/RedirectRelease.h"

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

private:
    void ShowReport(const SMcRedirectResult& result);

    TMcDialog& window_;
    TMcRadioGroup* formatGroup_;
    TMcRadioGroup* signatureGroup_;
    QLineEdit* folderEdit_;
    QToolButton* folderButton_;
    QCheckBox* replaceBox_;
    QPlainTextEdit* report_;
    QPushButton* saveButton_;
};
