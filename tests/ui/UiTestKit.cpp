#include "UiTestKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QApplication> g_app;

// Destroys the application after the last test, while the program still
// runs: destroyed at exit, it would outlive Qt's own statics (the input
// devices, the thread storage of its windows) and crash the program there.
class CAppEnvironment : public ::testing::Environment {
public:
    void TearDown() override { g_app.reset(); }
};
[[maybe_unused]] ::testing::Environment* const g_appEnvironment =
    ::testing::AddGlobalTestEnvironment(new CAppEnvironment);

}  // namespace

QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    if (!qgetenv("QT_QPA_PLATFORM").size()) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!g_app) g_app = std::make_unique<QApplication>(argc, argv);
    return *g_app;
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
