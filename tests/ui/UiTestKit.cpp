// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "UiTestKit.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <cstdlib>

// The application lives in main, so that it is gone before the exit
// handlers run (Qt's own globals are released there).
QApplication& TestApp() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

CDialogScript::CDialogScript() {
    answers.askDisposal = [this](const std::string& q) {
        questions.push_back(q);
        return disposalAnswer;
    };
    answers.askWriteRelease = [this](const std::vector<std::string>& problems) {
        releaseProblems.push_back(problems);
        return writeReleaseAnswer;
    };
    answers.showError = [this](const QString& text) { errors.push_back(text); };
    answers.showWarning = [this](const QString& text) { warnings.push_back(text); };
    SetDialogAnswers(&answers);
}

CDialogScript::~CDialogScript() {
    SetDialogAnswers(nullptr);
}

std::unique_ptr<TMcDialog> MakeWindow(const std::string& exePath) {
    TestApp();
    // No Wine prefix: the registry adds no game folders.
    setenv("WINEPREFIX", (exePath + ".noprefix").c_str(), 1);
    return std::make_unique<TMcDialog>(exePath);
}

void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        const int key = c == '\n' ? Qt::Key_Return : Qt::Key_unknown;
        const QString typed = c == '\n' ? QStringLiteral("\r") : QString(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
        QApplication::sendEvent(widget, &release);
    }
}
