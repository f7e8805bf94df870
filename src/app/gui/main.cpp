// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate: the desktop program. `modcrate [PROJECT.mcp]` opens the window,
// with the project when one is given; --help and --version need no display.
#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "foundation/Error.h"
#include "ui/McDialog.h"
#include "ui/McDialogs.h"
#include "ui/UiControls.h"

namespace {

const char* const kUsage =
    "Usage: modcrate [PROJECT.mcp]\n"
    "\n"
    "Modcrate packs maps, packages and documents made for the Unreal engine 1\n"
    "and 2 games into release archives (ZIP, TAR, tar.gz, UMOD).\n"
    "\n"
    "Opens the Modcrate window; with PROJECT.mcp, opens that project.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  -v, --version  show the version and exit\n"
    "\n"
    "The game folders are read from the Wine registry of $WINEPREFIX (else\n"
    "~/.wine). modcrate-cli offers the same work on the command line.\n";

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
    std::string project;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!std::strcmp(arg, "-h") || !std::strcmp(arg, "--help")) {
            std::fputs(kUsage, stdout);
            return Printed();
        }
        if (!std::strcmp(arg, "-v") || !std::strcmp(arg, "--version")) {
            std::printf("modcrate %s\n", MODCRATE_VERSION);
            return Printed();
        }
        if (arg[0] == '-' && arg[1] != '\0') {
            std::fprintf(stderr, "modcrate: unknown option %s\n%s", arg, kUsage);
            return 2;
        }
        if (!project.empty()) {
            std::fprintf(stderr, "modcrate: one project at a time\n%s", kUsage);
            return 2;
        }
        project = arg;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setApplicationDisplayName(kApplicationTitle);
    QApplication::setApplicationVersion(MODCRATE_VERSION);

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
    window->show();
    if (!project.empty()) window->OpenProject(project);
    return app.exec();
}
