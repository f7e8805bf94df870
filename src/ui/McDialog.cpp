// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/McDialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/Error.h"
#include "ui/ArchivePage.h"
#include "ui/FilesPage.h"
#include "ui/McDialogs.h"
#include "ui/ProjectPage.h"
#include "ui/UiControls.h"

TMcDialog::TMcDialog(const std::string& exePath, QWidget* parent) : QWidget(parent), exePath_(exePath) {
    setObjectName("McDialog");
    setWindowTitle(kWindowCaption);
    // The defaults first: a broken default project stops the window here.
    doc_.LoadDefaults(exePath_);

    // Building the pages raises change events; nothing is shown until the
    // window is complete.
    ++guard_;
    pages_ = new QTabWidget(this);
    pages_->setObjectName("MainPageControl");
    projectPage_ = new TMcProjectPage(*this);
    filesPage_ = new TMcFilesPage(*this);
    archivePage_ = new TMcArchivePage(*this);
    pages_->addTab(projectPage_, "Project");
    pages_->addTab(filesPage_, "Files");
    pages_->addTab(archivePage_, "Archive");
    pages_->setStyleSheet("QTabBar::tab { min-width: 80px; }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pages_);

    pages_->setCurrentIndex(0);
    projectPage_->SelectFirstPages();
    filesPage_->SelectFirstPages();
    archivePage_->SelectFirstPages();
    --guard_;
    connect(pages_, &QTabWidget::currentChanged, this, [this](int) { Populate(); });

    resize(571, 578);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    Populate();
}

TMcDialog::~TMcDialog() = default;

void TMcDialog::Populate() {
    if (guard_ != 0) return;
    const CGuard guard(*this);
    QWidget* page = pages_->currentWidget();
    if (page == projectPage_)
        projectPage_->Refresh();
    else if (page == filesPage_)
        filesPage_->Refresh();
    else if (page == archivePage_)
        archivePage_->Refresh();
}

bool TMcDialog::OpenProject(const std::string& path) {
    try {
        doc_.LoadDefaults(exePath_);
        doc_.LoadProject(path);
    } catch (const CError& e) {
        ShowFileError(path, ToQ(e.GetMessage()));
        Populate();
        return false;
    } catch (const std::exception& e) {
        ShowFileError(path, FailureReason(e));
        Populate();
        return false;
    }
    doc_.SetProjectFile(path);
    doc_.SetModified(false);
    Populate();
    return true;
}

void TMcDialog::closeEvent(QCloseEvent* event) {
    if (doc_.IsModified() && !AskDisposal("Exit Modcrate anyway ?")) {
        event->ignore();
        return;
    }
    event->accept();
}
