// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/FilesPage.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/FilesFilePanes.h"
#include "ui/FilesImagePanes.h"
#include "ui/FilesUnrealPanes.h"
#include "ui/McDialog.h"
#include "ui/McDialogs.h"

// ---- Input list ----

namespace {

QStringList LocalFiles(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile());
    return paths;
}

}  // namespace

TMcInputList::TMcInputList(const QString& objectName, QWidget* parent) : TMcCheckList(objectName, parent) {
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    viewport()->setAcceptDrops(true);
}

void TMcInputList::dragEnterEvent(QDragEnterEvent* event) {
    if (LocalFiles(event->mimeData()).isEmpty()) return event->ignore();
    event->acceptProposedAction();
}

void TMcInputList::dragMoveEvent(QDragMoveEvent* event) {
    if (LocalFiles(event->mimeData()).isEmpty()) return event->ignore();
    event->acceptProposedAction();
}

void TMcInputList::dropEvent(QDropEvent* event) {
    const QStringList paths = LocalFiles(event->mimeData());
    if (paths.isEmpty()) return event->ignore();
    event->acceptProposedAction();
    emit filesDropped(paths);
}

// ---- Page ----

TMcFilesPage::TMcFilesPage(TMcDialog& window) : QWidget(&window), window_(window) {
    setObjectName("FilesTabSheet");
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    addButton_ = MakeToolButton("FilesAddBitBtn", "Add", "Add files to this project", this);
    deleteButton_ = MakeToolButton("FilesDeleteBitBtn", "Delete", "Delete files from project", this);
    projectPanel_ = new TMcPanel("FilesProjectPanel", this);
    bar->addWidget(addButton_);
    bar->addWidget(deleteButton_);
    bar->addWidget(projectPanel_, 1);
    layout->addLayout(bar);

    inputs_ = new TMcInputList("FilesCheckListBox", this);
    panes_ = new QTabWidget(this);
    panes_->setObjectName("FilesPageControl");
    // Nine tabs share the width of the window: each as wide as its caption.
    panes_->setStyleSheet("QTabBar::tab { min-width: 0px; }");
    unrealPane_ = new TMcUnrealPane(window);
    panes_->addTab(unrealPane_, "Unreal");
    panes_->addTab(new TMcLevelPane(window), "Level");
    panes_->addTab(new TMcHexPane(window), "Hex");
    panes_->addTab(new TMcShotPane(window), "Shot");
    panes_->addTab(new TMcTexturesPane(window), "Textures");
    panes_->addTab(new TMcPicturePane(window), "Picture");
    panes_->addTab(new TMcTextPane(window), "Text");
    panes_->addTab(new TMcHtmlPane(window), "HTML");
    panes_->addTab(new TMcFilePane(window), "File");
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName("FilesSplitter");
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(inputs_);
    splitter->addWidget(panes_);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 4);
    layout->addWidget(splitter, 1);

    connect(addButton_, &QToolButton::clicked, this, [this] { AddFiles(window_); });
    connect(deleteButton_, &QToolButton::clicked, this, &TMcFilesPage::DeleteInput);
    DeleteKeyPresses(inputs_, deleteButton_);
    connect(inputs_, &TMcCheckList::ticked, this, &TMcFilesPage::Ticked);
    connect(inputs_, &QListWidget::currentRowChanged, this, [this](int) {
        if (!window_.IsRefreshing()) window_.Populate();
    });
    connect(inputs_, &QListWidget::itemDoubleClicked, this, [this] { window_.Populate(); });
    connect(inputs_, &TMcInputList::filesDropped, this, &TMcFilesPage::AddDroppedFiles);
    connect(panes_, &QTabWidget::currentChanged, this, [this](int) {
        if (!window_.IsRefreshing()) window_.Populate();
    });
}

void TMcFilesPage::SelectFirstPages() {
    panes_->setCurrentIndex(0);
    unrealPane_->SelectFirstPage();
}

CMcInput TMcFilesPage::GetSelectedInput() const {
    const QListWidgetItem* item = inputs_->currentItem();
    if (!item) return CMcInput();
    return window_.GetDoc().GetInput(PathFromQ(item->text()));
}

void TMcFilesPage::Refresh() {
    CMcDoc& doc = window_.GetDoc();
    SyncCheckList(inputs_, doc.GetInputs());
    const bool chosen = inputs_->currentItem() != nullptr;
    deleteButton_->setEnabled(chosen);
    panes_->setEnabled(chosen);
    addButton_->setEnabled(!doc.GetFileTypes().empty());
    ShowText(projectPanel_, PathToQ(doc.GetProjectFile().GetNameExt()));
    if (auto* pane = qobject_cast<TMcFilesPane*>(panes_->currentWidget())) pane->Refresh(GetSelectedInput());
}

void TMcFilesPage::Ticked() {
    if (window_.IsRefreshing()) return;
    CMcDoc& doc = window_.GetDoc();
    std::string name;
    bool tick = false;
    if (ChosenTickDiffers(inputs_, ListElements(doc.GetInputs()), name, tick)) doc.SetInputSelect(name, tick);
    window_.Populate();
}

void TMcFilesPage::DeleteInput() {
    const QListWidgetItem* item = inputs_->currentItem();
    if (!item) return;
    window_.GetDoc().RemoveInput(PathFromQ(item->text()));
    window_.Populate();
}

void TMcFilesPage::AddDroppedFiles(const QStringList& paths) {
    std::vector<std::string> files;
    for (const QString& path : paths) files.push_back(PathFromQ(path));
    AddInputs(window_, files);
}
