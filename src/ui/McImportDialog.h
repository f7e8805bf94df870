// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The query of Import archive: the folder the archive is unpacked into,
// proposed and editable, confirmed with OK.
#pragma once

#include <QString>

#include "ui/McFormDialog.h"

class QLineEdit;

class TMcImportDialog : public TMcFormDialog {
    Q_OBJECT
public:
    TMcImportDialog(const QString& archiveName, const QString& folder, QWidget* parent = nullptr);
    // The folder as the edit holds it, trimmed.
    QString Folder() const;

private:
    QLineEdit* folder_;
};
