// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// What the window tests share: the application object on the offscreen
// platform, a window over a scratch default project, stand-ins for the
// dialogs, and finding controls by their object names.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/McDialog.h"
#include "ui/DialogWrappers.h"

// The QApplication of the test program (made on first use).
QApplication& TestApp();

// The control of that object name and type below root; throws when absent.
template <class T>
T* Find(QWidget* root, const QString& name) {
    T* found = root->findChild<T*>(name);
    if (!found) throw std::runtime_error("no control " + name.toStdString());
    return found;
}

// Answers the dialog wrappers for one test and records what they were asked.
class CDialogScript {
public:
    CDialogScript();
    ~CDialogScript();
    CDialogScript(const CDialogScript&) = delete;
    CDialogScript& operator=(const CDialogScript&) = delete;

    SMcDialogAnswers answers;
    std::vector<std::string> questions;  // AskDisposal's questions
    std::vector<QString> errors;         // ShowError's texts
    std::vector<QString> warnings;       // ShowWarning's texts
    bool disposalAnswer = true;
    std::vector<std::vector<std::string>> releaseProblems;  // AskWriteRelease's lists
    bool writeReleaseAnswer = true;
};

// Types the text into the widget as a keyboard would, one character a key
// press (QTest's key clicks take Latin-1 only).
void TypeText(QWidget* widget, const QString& text);

// A window whose executable path points into a scratch folder, so that no
// default project and no game folders reach it unless the test puts them.
std::unique_ptr<TMcDialog> MakeWindow(const std::string& exePath);
