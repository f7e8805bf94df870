// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The query of Import archive: the folder the archive is unpacked into,
// proposed and editable, and (when offered) whether its files make a new
// project, the default, or join the open one; confirmed with OK.
#pragma once

#include <QString>

#include "ui/McFormDialog.h"

class QLineEdit;
class QRadioButton;

class TMcImportDialog : public TMcFormDialog {
    Q_OBJECT
public:
    TMcImportDialog(const QString& archiveName, const QString& folder, bool offerAdd = false,
                    QWidget* parent = nullptr);
    // The folder as the edit holds it, trimmed.
    QString Folder() const;
    bool NewProject() const;

private:
    QLineEdit* folder_;
    QRadioButton* newProject_ = nullptr;
};
