#include "ui/McDialogs.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/McDialog.h"
#include "ui/UiControls.h"

namespace {
const SMcDialogAnswers* g_answers = nullptr;
}

void SetDialogAnswers(const SMcDialogAnswers* answers) {
    g_answers = answers;
}
const SMcDialogAnswers* GetDialogAnswers() {
    return g_answers;
}

QWidget* DialogParent() {
    return QApplication::activeWindow();
}

bool AskDisposal(const std::string& question) {
    if (g_answers && g_answers->askDisposal) return g_answers->askDisposal(question);
    return QMessageBox::question(DialogParent(), "Modcrate - Query", ToQ(question),
                                 QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
}

std::optional<std::string> AskOpenFile(const std::string& mask) {
    if (g_answers && g_answers->askOpenFile) return g_answers->askOpenFile(mask);
    return std::nullopt;
}

std::optional<std::string> AskSaveFile(const std::string& mask, const std::string& defaultName) {
    if (g_answers && g_answers->askSaveFile) return g_answers->askSaveFile(mask, defaultName);
    return std::nullopt;
}

bool SaveMemoText(QPlainTextEdit*) {
    return false;
}

bool LoadMemoText(TMcDialog& window, QPlainTextEdit*) {
    window.Populate();
    return false;
}

void AddFiles(TMcDialog& window) {
    if (g_answers && g_answers->addFiles) g_answers->addFiles(window);
    window.Populate();
}

void ShowReadme(const std::string& text) {
    if (g_answers && g_answers->showReadme) g_answers->showReadme(text);
}

void ShowError(const QString& text) {
    if (g_answers && g_answers->showError) {
        g_answers->showError(text);
        return;
    }
    QMessageBox::critical(DialogParent(), kApplicationTitle, text);
}
