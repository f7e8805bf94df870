// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/McFormDialog.h"

#include <QLayout>
#include <QScreen>

TMcFormDialog::TMcFormDialog(const QString& caption, QSize size, bool resizable, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      size_(size),
      resizable_(resizable) {
    setWindowTitle(caption);
    setSizeGripEnabled(false);
}

void TMcFormDialog::showEvent(QShowEvent* event) {
    if (!placed_) {
        placed_ = true;
        const QSize wanted = size_.expandedTo(resizable_ ? minimumSizeHint() : sizeHint());
        if (resizable_)
            resize(wanted);
        else
            setFixedSize(wanted);
        if (const QScreen* desktop = screen()) {
            QRect frame(QPoint(0, 0), size());
            frame.moveCenter(desktop->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}

void TMcFormDialog::done(int result) {
    QDialog::done(result);
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr; owner && owner->isVisible()) {
        owner->activateWindow();
        owner->raise();
    }
}
