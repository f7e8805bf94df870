// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/McDialog.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

#include "foundation/Error.h"
#include "ui/ArchivePage.h"
#include "ui/FilesPage.h"
#include "ui/DialogWrappers.h"
#include "ui/ProjectPage.h"
#include "ui/UiControls.h"

const char* const kWindowCaption = "Modcrate - V" MODCRATE_VERSION;

namespace {

// A page that scrolls only when the window is smaller than the page needs:
// it asks for the page's whole minimum size, but can be made smaller.
class CPageScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        const int frame = 2 * frameWidth();
        return (widget() ? widget()->minimumSizeHint() : QSize()) + QSize(frame, frame);
    }
};

}  // namespace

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
    // Alt+P, Alt+F and Alt+A choose the pages. Each page scrolls when the
    // window is made smaller than the page needs (a small or magnified
    // screen).
    const auto scrolled = [this](QWidget* page) {
        auto* area = new CPageScrollArea(pages_);
        area->setObjectName(page->objectName() + "ScrollArea");
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setWidget(page);
        return area;
    };
    pages_->addTab(scrolled(projectPage_), "&Project");
    pages_->addTab(scrolled(filesPage_), "&Files");
    pages_->addTab(scrolled(archivePage_), "&Archive");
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

    // The project's New, Open and Save from anywhere in the window, as their
    // buttons (and their questions) do; Quit closes the window, asking
    // before unsaved changes are lost.
    const std::pair<QKeySequence, const char*> projectKeys[] = {
        {QKeySequence::New, "ProjectNewBitBtn"},
        {QKeySequence::Open, "ProjectOpenBitBtn"},
        {QKeySequence::Save, "ProjectSaveBitBtn"},
    };
    for (const auto& [keys, button] : projectKeys) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this, name = button] {
            auto* target = findChild<QAbstractButton*>(name);
            if (target && target->isEnabled()) target->click();
        });
    }
    // Ctrl+Q where the desktop's key scheme names no quit key too.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this,
            &QWidget::close);

    // The window's size, or what its pages need where the font is larger.
    resize(QSize(571, 578).expandedTo(sizeHint()));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // On a screen too small for it (1280 by 1024 at twice the scale
        // leaves 640 by 512) the window takes what there is; its pages scroll.
        const QRect area = screen->availableGeometry();
        resize(size().boundedTo(area.size() - QSize(16, 48)));
        move(area.center() - rect().center());
    }
    Populate();
}

TMcDialog::~TMcDialog() = default;

void TMcDialog::Populate() {
    if (guard_ != 0) return;
    const CGuard guard(*this);
    switch (pages_->currentIndex()) {
        case 0:
            projectPage_->Refresh();
            break;
        case 1:
            filesPage_->Refresh();
            break;
        case 2:
            archivePage_->Refresh();
            break;
    }
}

bool TMcDialog::OpenProject(const std::string& path) {
    try {
        doc_.LoadDefaults(exePath_);
        doc_.LoadProject(path);
    } catch (const CError& e) {
        ShowFileError(path, e);
        Populate();
        return false;
    } catch (const std::exception& e) {
        ShowFileError(path, FailureReason(e));
        Populate();
        return false;
    }
    doc_.SetProjectFile(path);
    doc_.SetModified(false);
    ProjectReplaced();
    return true;
}

void TMcDialog::ProjectReplaced() {
    emit projectReplaced();
    Populate();
}

void TMcDialog::closeEvent(QCloseEvent* event) {
    if (doc_.IsModified() && !AskDisposal("Exit Modcrate anyway ?")) {
        event->ignore();
        return;
    }
    event->accept();
}
