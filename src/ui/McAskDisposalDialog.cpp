// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/McAskDisposalDialog.h"

#include <QHBoxLayout>
#include <QListWidget>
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
    : TMcAskDisposalDialog("You are about to loose changes !", {}, question, parent) {}

TMcAskDisposalDialog::TMcAskDisposalDialog(const QString& warningText, const QStringList& problems,
                                           const QString& question, QWidget* parent)
    : TMcFormDialog("Modcrate - Query", problems.isEmpty() ? QSize(310, 106) : QSize(560, 260),
                    !problems.isEmpty(), parent) {
    TMcPanel* warning = BoldPanel("WarningPanel", warningText, this);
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

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(warning);
    if (!problems.isEmpty()) {
        auto* list = new QListWidget(this);
        list->setObjectName("ProblemsListBox");
        list->addItems(problems);
        list->setWordWrap(true);
        list->setSpacing(2);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(list, 1);
    }
    layout->addWidget(message);
    if (problems.isEmpty()) layout->addStretch();
    layout->addLayout(CentredButtonRow({cancel, ok}));
    cancel->setFocus();
}
