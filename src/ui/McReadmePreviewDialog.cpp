// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/McReadmePreviewDialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/UiControls.h"

TMcReadmePreviewDialog::TMcReadmePreviewDialog(QWidget* parent)
    : TMcFormDialog("Readme Preview", QSize(538, 447), true, parent), memo_(new QPlainTextEdit(this)) {
    memo_->setObjectName("ReadmeMemo");
    memo_->setReadOnly(true);
    memo_->setTabChangesFocus(true);
    memo_->setFont(FixedFont());
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette colours = memo_->palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Button));
    memo_->setPalette(colours);

    auto* close = new QPushButton("Close", this);
    close->setObjectName("Button1");
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_, 1);
    layout->addLayout(buttons);
    close->setFocus();
}

void TMcReadmePreviewDialog::SetText(const QString& text) {
    QString lines = text;
    lines.replace("\r\n", "\n");
    memo_->setPlainText(lines);
}
