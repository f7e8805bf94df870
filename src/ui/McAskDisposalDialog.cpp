#include "ui/McAskDisposalDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/UiControls.h"

namespace {

QFont Bold(QFont font) {
    font.setBold(true);
    return font;
}

}  // namespace

TMcAskDisposalDialog::TMcAskDisposalDialog(const QString& question, QWidget* parent)
    : TMcFormDialog("Modcrate - Query", QSize(310, 106), false, parent) {
    auto* warning = new TMcPanel("WarningPanel", this, Qt::AlignCenter);
    warning->setText("You are about to loose changes !");
    warning->setFont(Bold(warning->font()));
    warning->setAutoFillBackground(true);
    QPalette colours = warning->palette();
    colours.setColor(QPalette::Window, Qt::yellow);
    colours.setColor(QPalette::WindowText, Qt::black);
    warning->setPalette(colours);

    auto* message = new TMcPanel("MessagePanel", this, Qt::AlignCenter);
    message->setText(question);
    message->setFont(Bold(message->font()));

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
