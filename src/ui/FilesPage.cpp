// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/FilesPage.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/FileStatus.h"
#include "ui/FilesDependenciesPane.h"
#include "ui/FilesFilePanes.h"
#include "ui/FilesImagePanes.h"
#include "ui/FilesUnrealPanes.h"
#include "ui/McDialog.h"
#include "ui/DialogWrappers.h"

// ---- Input list ----

namespace {

// Marks the line of an input whose file is gone: its text (the path, by
// which the line finds its input) is shown followed by " (missing)".
constexpr int kMissingRole = Qt::UserRole + 1;

// Adds the mark only while a line is drawn. The item's own text must stay the bare path, because
// GetSelectedInput and DeleteInput look the input up by it.
class CMissingMarkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base class fills in option->text, so it has to run before the mark is appended.
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(kMissingRole).toBool()) option->text += " (missing)";
    }
};

// Collects the paths of local files from dragged data and leaves out other URLs. An empty list
// tells the three drag handlers below to refuse the data.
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
    // The list takes drops but starts no drags of its own lines.
    setDragDropMode(QAbstractItemView::DropOnly);
    // A view does not own its delegate; the parent given here deletes it.
    setItemDelegate(new CMissingMarkDelegate(this));
    viewport()->setAcceptDrops(true);
}

void TMcInputList::dragEnterEvent(QDragEnterEvent* event) {
    if (LocalFiles(event->mimeData()).isEmpty()) return event->ignore();
    event->acceptProposedAction();
}

// Answers for the whole list, whatever line lies under the pointer, where the base class would
// apply its own drop rules.
void TMcInputList::dragMoveEvent(QDragMoveEvent* event) {
    if (LocalFiles(event->mimeData()).isEmpty()) return event->ignore();
    event->acceptProposedAction();
}

// Adds no line itself. The page receives the paths by signal and changes the project, and the
// lines follow from the document.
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
    importButton_ = MakeToolButton("FilesImportBitBtn", "Import archive",
                                   "Unpack an archive and add its files to this project", this);
    projectPanel_ = new TMcPanel("FilesProjectPanel", this);
    bar->addWidget(addButton_);
    bar->addWidget(deleteButton_);
    bar->addWidget(importButton_);
    bar->addWidget(projectPanel_, 1);
    layout->addLayout(bar);

    inputs_ = new TMcInputList("FilesCheckListBox", this);
    panes_ = new QTabWidget(this);
    panes_->setObjectName("FilesPageControl");
    // Nine tabs share the width of the window: each as wide as its caption.
    panes_->setStyleSheet("QTabBar::tab { min-width: 0px; }");
    // Kept in a member because SelectFirstPages also has to reset the pages inside it. It must
    // stay the first tab, as index 0 is selected there.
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
    panes_->addTab(new TMcDependenciesPane(window), "Dependencies");
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName("FilesSplitter");
    // Neither the list nor the panes can be dragged down to nothing.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(inputs_);
    splitter->addWidget(panes_);
    // A larger window gives the input list a good share of its height.
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    layout->addWidget(splitter, 1);

    connect(addButton_, &QToolButton::clicked, this, [this] { AddFiles(window_); });
    connect(deleteButton_, &QToolButton::clicked, this, &TMcFilesPage::DeleteInput);
    connect(importButton_, &QToolButton::clicked, this, [this] { AskImportArchive(window_); });
    DeleteKeyPresses(inputs_, deleteButton_);
    connect(inputs_, &TMcCheckList::ticked, this, &TMcFilesPage::Ticked);
    // Refresh can change the current row while it syncs the list; without the test, that would
    // populate the window again from within its own refresh.
    connect(inputs_, &QListWidget::currentRowChanged, this, [this](int) {
        if (!window_.IsRefreshing()) window_.Populate();
    });
    connect(inputs_, &QListWidget::itemDoubleClicked, this, [this] { window_.Populate(); });
    connect(inputs_, &TMcInputList::filesDropped, this, &TMcFilesPage::AddDroppedFiles);
    // Refresh fills only the tab in front, so a tab that comes forward still holds old contents
    // until the window is populated.
    connect(panes_, &QTabWidget::currentChanged, this, [this](int) {
        if (!window_.IsRefreshing()) window_.Populate();
    });
}

// If the index changes, currentChanged fires and populates the window, unless a refresh is
// running.
void TMcFilesPage::SelectFirstPages() {
    panes_->setCurrentIndex(0);
    unrealPane_->SelectFirstPage();
}

// The text of the current line is the key to the document's input. With no current line, a default
// input stands for no choice.
CMcInput TMcFilesPage::GetSelectedInput() const {
    const QListWidgetItem* item = inputs_->currentItem();
    if (!item) return CMcInput();
    return window_.GetDoc().GetInput(PathFromQ(item->text()));
}

// Brings the page in line with the document. The list is synced first, because the marks, the
// buttons and the pane all depend on its lines and its current item.
void TMcFilesPage::Refresh() {
    CMcDoc& doc = window_.GetDoc();
    SyncCheckList(inputs_, doc.GetInputs());
    MarkMissingInputs();
    const bool chosen = inputs_->currentItem() != nullptr;
    deleteButton_->setEnabled(chosen);
    panes_->setEnabled(chosen);
    // Without known file types, neither adding files nor importing an archive is offered.
    addButton_->setEnabled(!doc.GetFileTypes().empty());
    importButton_->setEnabled(!doc.GetFileTypes().empty());
    ShowText(projectPanel_, PathToQ(doc.GetProjectFile().GetNameExt()));
    // Hidden panes are skipped, which saves reading files for tabs that nobody sees.
    if (auto* pane = qobject_cast<TMcFilesPane*>(panes_->currentWidget())) pane->Refresh(GetSelectedInput());
}

// A null line, or one that was never marked, counts as not missing.
bool TMcFilesPage::IsMarkedMissing(const QListWidgetItem* line) {
    return line && line->data(kMissingRole).toBool();
}

// Asks the file system about each listed input at every call, so a file that vanishes or returns
// changes its mark at the next refresh. Line n must belong to input n, an order that SyncCheckList
// has to provide beforehand.
void TMcFilesPage::MarkMissingInputs() {
    const CMcInput_l& inputs = window_.GetDoc().GetInputs();
    const QColor present = inputs_->palette().color(QPalette::Text);
    const QColor missing = inputs_->palette().color(QPalette::Disabled, QPalette::Text);
    // A changed line is no tick of the user's.
    const QSignalBlocker block(inputs_);
    // Both bounds are tested, so neither the list nor the inputs are read past their end if the
    // counts differ.
    for (int row = 0; row < inputs_->count() && row < static_cast<int>(inputs.size()); ++row) {
        const auto status = CFileStatus::Query(inputs[row].GetName());
        // Anything but a regular file counts as missing, for example a directory now found under
        // that path.
        const bool gone = !status || !status->IsRegular();
        QListWidgetItem* item = inputs_->item(row);
        // Unchanged lines are left alone. The isValid test is for new lines: their unset role
        // reads as false, which would pass for "present" and skip setting the mark and colour for
        // the first time.
        if (item->data(kMissingRole).toBool() == gone && item->data(kMissingRole).isValid()) continue;
        item->setData(kMissingRole, gone);
        item->setForeground(gone ? missing : present);
    }
}

// Finds the line whose tick differs from the document and stores that tick there. Ticks that
// Refresh sets itself are ignored, since they come from the document already.
void TMcFilesPage::Ticked() {
    if (window_.IsRefreshing()) return;
    CMcDoc& doc = window_.GetDoc();
    std::string name;
    bool tick = false;
    if (ChosenTickDiffers(inputs_, ListElements(doc.GetInputs()), name, tick)) doc.SetInputSelect(name, tick);
    // Runs even if no tick differs, so the window shows the document's state again.
    window_.Populate();
}

// Removes the input from the document only; its line goes when Populate syncs the list. The item
// must not be used after that call.
void TMcFilesPage::DeleteInput() {
    const QListWidgetItem* item = inputs_->currentItem();
    if (!item) return;
    window_.GetDoc().RemoveInput(PathFromQ(item->text()));
    window_.Populate();
}

// Converts the dropped paths to the program's own form and passes them to AddInputs in a single
// call.
void TMcFilesPage::AddDroppedFiles(const QStringList& paths) {
    std::vector<std::string> files;
    for (const QString& path : paths) files.push_back(PathFromQ(path));
    AddInputs(window_, files);
}
