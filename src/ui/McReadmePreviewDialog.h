// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The preview of the filled readme: a read-only fixed-pitch memo that grows
// with the dialog, and Close.
#pragma once

#include "ui/McFormDialog.h"

class QPlainTextEdit;

class TMcReadmePreviewDialog : public TMcFormDialog {
    Q_OBJECT
public:
    explicit TMcReadmePreviewDialog(QWidget* parent = nullptr);
    // The text's lines may end in CR LF.
    void SetText(const QString& text);
    QPlainTextEdit* Memo() const { return memo_; }

private:
    QPlainTextEdit* memo_;
};
