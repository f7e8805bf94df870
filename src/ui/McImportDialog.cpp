// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/McImportDialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/UiControls.h"

TMcImportDialog::TMcImportDialog(const QString& archiveName, const QString& folder, QWidget* parent)
    : TMcFormDialog("Modcrate - Import archive", QSize(480, 100), true, parent) {
    auto* message = new TMcPanel("ImportMessagePanel", this);
    message->setText("Unpack " + archiveName + " into the folder:");
    folder_ = new QLineEdit(folder, this);
    folder_->setObjectName("ImportFolderEdit");
    folder_->setMinimumWidth(folder_->fontMetrics().horizontalAdvance(folder) + 24);

    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("CancelButton");
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OKButton");
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(folder_, &QLineEdit::textChanged, this, [this, ok] { ok->setEnabled(!Folder().isEmpty()); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addWidget(folder_);
    layout->addStretch();
    layout->addLayout(CentredButtonRow({cancel, ok}));
    folder_->setFocus();
}

QString TMcImportDialog::Folder() const { return folder_->text().trimmed(); }
