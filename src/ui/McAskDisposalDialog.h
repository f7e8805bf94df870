// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The query before changes are lost: a warning, the question, and Cancel
// as the default button, so that Return answers Cancel and only a click on
// OK confirms.
//
// The same query asks before a release with problems is written: the
// warning "This release has problems:", the list of problems below it
// (ProblemsListBox), then the question.
#pragma once

#include <QStringList>

#include "ui/McFormDialog.h"

class QPushButton;

class TMcAskDisposalDialog : public TMcFormDialog {
    Q_OBJECT
public:
    explicit TMcAskDisposalDialog(const QString& question, QWidget* parent = nullptr);
    TMcAskDisposalDialog(const QString& warning, const QStringList& problems, const QString& question,
                         QWidget* parent = nullptr);
};
