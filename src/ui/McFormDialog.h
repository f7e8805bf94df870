// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The frame every dialog of the program shares: a caption, no system menu
// and no close button on the title bar, an initial size, and a place in the
// middle of the desktop when it is first shown.
#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

class TMcFormDialog : public QDialog {
    Q_OBJECT
public:
    // size is the initial inner size; the layout may ask for more. A dialog
    // that is not resizable keeps the size it is first shown with.
    TMcFormDialog(const QString& caption, QSize size, bool resizable, QWidget* parent = nullptr);

    // Closes the dialog and gives the keyboard back to the window it was
    // opened from: when a question and its dialog close together, a window
    // manager may otherwise leave no window active.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSize size_;
    bool resizable_;
    bool placed_ = false;
};
