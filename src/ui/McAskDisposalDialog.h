// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The query before changes are lost: a warning, the question, and Cancel
// as the default button, so that Return answers Cancel and only a click on
// OK confirms.
#pragma once

#include "ui/McFormDialog.h"

class QPushButton;

class TMcAskDisposalDialog : public TMcFormDialog {
    Q_OBJECT
public:
    explicit TMcAskDisposalDialog(const QString& question, QWidget* parent = nullptr);
};
