#include "UiTestKit.h"

#include <QInputDevice>
#include <cstdlib>

QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    if (!qgetenv("QT_QPA_PLATFORM").size()) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's list of input devices is made before the application, so that at
    // exit it is destroyed after it: the application's devices leave the
    // list as they go.
    QInputDevice::devices();
    static QApplication app(argc, argv);
    return app;
}

CDialogScript::CDialogScript() {
    answers.askDisposal = [this](const std::string& q) {
        questions.push_back(q);
        return disposalAnswer;
    };
    answers.showError = [this](const QString& text) { errors.push_back(text); };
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
