// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/McAskDisposalDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/UiControls.h"

namespace {

// A centred bold panel wide enough for its whole text.
TMcPanel* BoldPanel(const QString& objectName, const QString& text, QWidget* parent) {
    auto* panel = new TMcPanel(objectName, parent, Qt::AlignCenter);
    QFont bold = panel->font();
    bold.setBold(true);
    panel->setFont(bold);
    panel->setText(text);
    panel->setMinimumWidth(panel->fontMetrics().horizontalAdvance(text) + 4 * panel->frameWidth() + 16);
    return panel;
}

}  // namespace

TMcAskDisposalDialog::TMcAskDisposalDialog(const QString& question, QWidget* parent)
    : TMcFormDialog("Modcrate - Query", QSize(310, 106), false, parent) {
    TMcPanel* warning = BoldPanel("WarningPanel", "You are about to loose changes !", this);
    warning->setAutoFillBackground(true);
    QPalette colours = warning->palette();
    colours.setColor(QPalette::Window, Qt::yellow);
    colours.setColor(QPalette::WindowText, Qt::black);
    warning->setPalette(colours);

    TMcPanel* message = BoldPanel("MessagePanel", question, this);

    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("CancelButton");
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OKButton");
    // Return always reaches the default button, whichever button has focus.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(warning);
    layout->addWidget(message);
    layout->addStretch();
    layout->addLayout(buttons);
    cancel->setFocus();
}
