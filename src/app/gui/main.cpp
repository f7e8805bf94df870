// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate: the desktop program. `modcrate [PROJECT.mcp]` opens the window,
// with the project when one is given; `modcrate ARCHIVE` imports a release
// into a new project; --help and --version need no display.
// Qt's own options (-style, -platform, -reverse, ...) are taken by Qt.
#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "archive/read/ArchiveExtract.h"
#include "foundation/Error.h"
#include "foundation/NewFile.h"
#include "platform/Locale.h"
#include "ui/McDialog.h"
#include "ui/DialogWrappers.h"
#include "ui/UiControls.h"

namespace {

const char* const kUsage =
    "Usage: modcrate [PROJECT.mcp | ARCHIVE]\n"
    "\n"
    "Modcrate packs maps, packages and documents made for the Unreal engine 1\n"
    "and 2 games into release archives (ZIP, TAR, tar.gz, UMOD).\n"
    "\n"
    "Opens the Modcrate window; with PROJECT.mcp, opens that project. With an\n"
    "ARCHIVE (.zip, .7z, .rar, .tar, .gz, .bz2, .xz, .umod, .ut2mod), unpacks it\n"
    "into a folder you confirm (one named after it is proposed) and makes its\n"
    "files the inputs of a new project.\n"
    "\n"
    "Options:\n"
    "  -h, --help         show this help and exit\n"
    "  -v, -V, --version  show the version and exit\n"
    "  --                 ends the options: what follows is the project\n"
    "Qt's standard options, such as -style NAME, -platform NAME and -reverse,\n"
    "are accepted too.\n"
    "\n"
    "The game folders are read from the Wine registry of $WINEPREFIX (else\n"
    "~/.wine). modcrate-cli offers the same work on the command line.\n";

// Shows a failure that escaped an event handler instead of ending the
// program; the message names the project the window holds.
class CApplication : public QApplication {
public:
    using QApplication::QApplication;

    void SetWindow(const TMcDialog* window) { window_ = window; }

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const CError& e) {
            Report(e);
        } catch (const std::exception& e) {
            Report(FailureReason(e));
        } catch (...) {
            Report(QString("unknown"));
        }
        return false;
    }

private:
    // reason: a CError (a warning in a warning box) or a failure's text.
    template <class Reason>
    void Report(const Reason& reason) const {
        const std::string project = window_ ? window_->GetDoc().GetProjectFile().GetPath() : std::string();
        if (project.empty())
            ShowError(reason);
        else
            ShowFileError(project, reason);
    }

    const TMcDialog* window_ = nullptr;
};

// Ends --help and --version: their text must have reached standard output
// (a full disk or a closed pipe is an error, not a success).
int Printed() {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    const int error = errno;
    std::fprintf(stderr, "modcrate: write error%s%s\n", error ? ": " : "", error ? std::strerror(error) : "");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Read before any thread can be creating files.
    ProcessUmask();
    // Help and version before the toolkit starts, so that they need no
    // display; options end at "--".
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const char* arg = argv[i];
        if (!std::strcmp(arg, "-h") || !std::strcmp(arg, "--help")) {
            std::fputs(kUsage, stdout);
            return Printed();
        }
        if (!std::strcmp(arg, "-v") || !std::strcmp(arg, "-V") || !std::strcmp(arg, "--version")) {
            std::printf("modcrate %s\n", MODCRATE_VERSION);
            return Printed();
        }
    }

    CApplication app(argc, argv);
    // After the toolkit, which sets the locale from the environment.
    UseUtf8FileNames();
    // The window's own caption is its whole title: no display name is set,
    // which the toolkit would append to every title.
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setApplicationVersion(MODCRATE_VERSION);
    QGuiApplication::setDesktopFileName("org.modcrate.modcrate");
    QIcon icon = QIcon::fromTheme("org.modcrate.modcrate");
    if (icon.isNull()) {
        icon.addFile(":/icons/modcrate-48.png");
        icon.addFile(":/icons/modcrate-256.png");
    }
    QApplication::setWindowIcon(icon);

    // What the toolkit left of the command line: the project, at most one.
    QCommandLineParser parser;
    parser.addPositionalArgument("PROJECT.mcp", "the project to open");
    parser.addOption({{"h", "help"}, "show this help and exit"});
    parser.addOption({{"v", "version"}, "show the version and exit"});
    if (!parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "modcrate: %s\n%s", parser.errorText().toLocal8Bit().constData(), kUsage);
        return 2;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        std::fprintf(stderr, "modcrate: one project at a time\n%s", kUsage);
        return 2;
    }
    const std::string project = positional.isEmpty() ? std::string() : PathFromQ(positional.front());

    const std::string exePath = QApplication::applicationFilePath().toStdString();
    std::unique_ptr<TMcDialog> window;
    try {
        window = std::make_unique<TMcDialog>(exePath);
    } catch (const CError& e) {
        const std::string project = CMcDoc::FindDefaultProject(exePath).value_or(exePath);
        const QString text =
            QString("The default project cannot be read:\n") + PathToQ(project) + ": " + ToQ(e.GetMessage());
        std::fprintf(stderr, "modcrate: %s\n", text.toLocal8Bit().constData());
        // A platform without a screen has nobody to close a message box.
        const QString platform = QGuiApplication::platformName();
        if (platform != "offscreen" && platform != "minimal") ShowError(text);
        return 1;
    }
    app.SetWindow(window.get());
    window->show();
    if (!project.empty()) {
        if (IsArchiveName(project))
            ImportArchiveFile(*window, project, false);
        else
            window->OpenProject(project);
    }
    return app.exec();
}
