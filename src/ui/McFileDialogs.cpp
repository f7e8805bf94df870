// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/McFileDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <exception>

#include "foundation/Text.h"
#include "ui/FileBrowser.h"
#include "ui/McDialog.h"
#include "ui/DialogWrappers.h"
#include "ui/UiControls.h"

namespace {

QPushButton* MakeButton(const QString& objectName, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

std::string MaskExtension(const std::string& mask) {
    std::string extension = mask.substr(0, mask.find(','));
    extension = extension.substr(0, extension.find(';'));
    if (const auto star = extension.find('*'); star != std::string::npos) extension.erase(star, 1);
    Trim(extension);
    return extension;
}

bool EndsMaskEntry(const std::string& mask, const std::string& extension) {
    if (extension.empty()) return false;
    for (auto at = mask.find(extension); at != std::string::npos; at = mask.find(extension, at + 1)) {
        const auto end = at + extension.size();
        if (end == mask.size()) return true;
        const auto next = static_cast<signed char>(mask[end]);
        if (next == ',' || next == ';' || (next >= 0 && next <= 32)) return true;
    }
    return false;
}

// ---- Browsing ----

TMcBrowseDialog::TMcBrowseDialog(const QString& caption, QSize size, bool multiSelect, QWidget* parent)
    : TMcFormDialog(caption, size, true, parent),
      drives_(new TMcDriveComboBox("DriveComboBox", this)),
      directories_(new TMcDirectoryListBox("DirectoryListBox", this)),
      files_(new TMcFileListBox("FileListBox", multiSelect, this)) {
    directories_->installEventFilter(this);
    files_->installEventFilter(this);
}

bool TMcBrowseDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == directories_) {
                directories_->SetDirectory(directories_->ChosenPath());
                return true;
            }
            if (watched == files_ && FileListReturn()) return true;
        }
    }
    return TMcFormDialog::eventFilter(watched, event);
}

void TMcBrowseDialog::LayOut(QWidget* nameRow, QWidget* lowerLeft, QPushButton* first, QPushButton* second) {
    auto* grid = new QGridLayout(this);
    grid->addWidget(files_, 0, 0, 2, 1);
    grid->addWidget(directories_, 0, 1);
    grid->addWidget(drives_, 1, 1);
    grid->addWidget(nameRow, 2, 0, 1, 2);
    auto* lower = new QHBoxLayout;
    if (lowerLeft)
        lower->addWidget(lowerLeft, 1);
    else
        lower->addStretch(1);
    lower->addWidget(first);
    lower->addWidget(second);
    grid->addLayout(lower, 3, 0, 1, 2);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

void TMcBrowseDialog::Start() {
    ConnectBrowser(drives_, directories_, files_, QDir::currentPath());
}

// ---- Open ----

TMcOpenDialog::TMcOpenDialog(QWidget* parent)
    : TMcBrowseDialog("Modcrate - Open", QSize(353, 325), false, parent),
      fileName_(new TMcPanel("FileNamePanel", this, Qt::AlignRight | Qt::AlignVCenter)),
      open_(MakeButton("OkButton", "Open", this)) {
    auto* cancel = MakeButton("CancelButton", "Cancel", this);
    open_->setDefault(true);
    open_->setEnabled(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(open_, &QPushButton::clicked, this, &QDialog::accept);
    // The list is filled again after a directory change: no file is chosen then.
    connect(files_, &TMcFileListBox::listChanged, this, &TMcOpenDialog::FileChoiceChanged);
    connect(files_, &QListWidget::itemSelectionChanged, this, &TMcOpenDialog::FileChoiceChanged);
    connect(files_, &QListWidget::itemDoubleClicked, this, [this] {
        FileChoiceChanged();
        if (open_->isEnabled()) accept();
    });
    LayOut(fileName_, nullptr, cancel, open_);
    Start();
}

void TMcOpenDialog::SetMask(const QString& mask) {
    files_->SetMask(mask);
}

QString TMcOpenDialog::FileName() const {
    return fileName_->text();
}

void TMcOpenDialog::FileChoiceChanged() {
    const QStringList chosen = files_->ChosenNames();
    fileName_->setText(chosen.isEmpty() ? QString() : files_->PathOf(chosen.front()));
    open_->setEnabled(!chosen.isEmpty());
}

// ---- Save ----

TMcSaveDialog::TMcSaveDialog(QWidget* parent)
    : TMcBrowseDialog("Modcrate - Save", QSize(353, 325), false, parent),
      edit_(new QLineEdit(this)),
      mask_(new TMcPanel("MaskListPanel", this)),
      save_(MakeButton("OkButton", "Save", this)) {
    edit_->setObjectName("FileNameEdit");
    auto* cancel = MakeButton("CancelButton", "Cancel", this);
    save_->setDefault(true);
    save_->setEnabled(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &TMcSaveDialog::SaveClicked);
    connect(files_, &TMcFileListBox::listChanged, this, &TMcSaveDialog::FileListChanged);
    connect(files_, &QListWidget::itemSelectionChanged, this, &TMcSaveDialog::FileListChanged);
    connect(edit_, &QLineEdit::textChanged, this, &TMcSaveDialog::FileNameChanged);
    LayOut(edit_, mask_, cancel, save_);
    Start();
}

void TMcSaveDialog::SetMask(const QString& mask) {
    maskText_ = mask;
    files_->SetMask(mask);
}

QString TMcSaveDialog::FileName() const {
    return edit_->text();
}

void TMcSaveDialog::FileListChanged() {
    const QStringList chosen = files_->ChosenNames();
    QString text;
    if (chosen.isEmpty()) {
        if (defaultBase_.empty()) defaultBase_ = "Untitled";
        if (defaultExtension_.empty()) defaultExtension_ = MaskExtension(PathFromQ(maskText_));
        text = files_->PathOf(PathToQ(defaultBase_ + defaultExtension_));
    } else {
        text = files_->PathOf(chosen.front());
    }
    if (text == edit_->text())
        FileNameChanged();  // the mask may have changed under the same name
    else
        edit_->setText(text);
}

void TMcSaveDialog::FileNameChanged() {
    const std::string path = PathFromQ(edit_->text());
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    const std::string base = name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    mask_->setText(maskText_);
    const std::string mask = PathFromQ(mask_->text());
    bool enable = false;
    if (base.empty())
        enable = false;
    else if (mask.empty())
        enable = true;
    else if (extension.size() < 2 || mask.find(extension) == std::string::npos)
        enable = false;
    else {
        enable = EndsMaskEntry(mask, extension);
        if (enable) defaultExtension_ = extension;
        defaultBase_ = base;
    }
    save_->setEnabled(enable);
}

void TMcSaveDialog::SaveClicked() {
    const QFileInfo target(edit_->text());
    if (target.exists() && !target.isDir() && !AskDisposal("Overwrite the file anyway ?")) return;
    accept();
}

// ---- Add files ----

TMcAddFilesDialog::TMcAddFilesDialog(QWidget* parent)
    : TMcBrowseDialog("Modcrate - Add files to project", QSize(353, 326), true, parent),
      fileName_(new TMcPanel("FileNamePanel", this, Qt::AlignRight | Qt::AlignVCenter)),
      add_(MakeButton("AddButton", "Add", this)) {
    auto* close = MakeButton("CloseButton", "Close", this);
    close->setDefault(true);
    add_->setEnabled(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(add_, &QPushButton::clicked, this, &TMcAddFilesDialog::AddClicked);
    connect(files_, &TMcFileListBox::listChanged, this, &TMcAddFilesDialog::ChoiceChanged);
    connect(files_, &QListWidget::itemSelectionChanged, this, &TMcAddFilesDialog::ChoiceChanged);
    connect(files_, &QListWidget::itemClicked, this, &TMcAddFilesDialog::ChoiceChanged);
    // A double-click adds the file (when it may be added).
    connect(files_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        ChoiceChanged();
        if (item && item->isSelected()) AddClicked();
    });
    LayOut(fileName_, nullptr, add_, close);
    Start();
}

void TMcAddFilesDialog::SetWindow(TMcDialog& window) {
    window_ = &window;
    ChoiceChanged();
}

void TMcAddFilesDialog::ChoiceChanged() {
    if (busy_ != 0) return;
    ++busy_;
    QStringList denied;
    if (window_) {
        const CMcDoc& doc = window_->GetDoc();
        for (int row = 0; row < files_->count(); ++row) {
            QListWidgetItem* item = files_->item(row);
            if (item->isSelected() && doc.IsDenied(PathFromQ(files_->PathOf(item->text())))) {
                item->setSelected(false);
                denied.push_back(item->text());
            }
        }
    }
    const QStringList chosen = files_->ChosenNames();
    add_->setEnabled(!chosen.isEmpty());
    if (!denied.isEmpty())
        // Why the file did not stay chosen.
        fileName_->setText("On the deny list: " + denied.join(", "));
    else if (chosen.isEmpty())
        fileName_->setText("Select and add files");
    else if (chosen.size() == 1)
        fileName_->setText(chosen.front());
    else
        fileName_->setText("Multiple files");
    --busy_;
}

bool TMcAddFilesDialog::FileListReturn() {
    if (add_->isEnabled()) AddClicked();
    return true;
}

void TMcAddFilesDialog::AddClicked() {
    if (!window_) return;
    const QStringList names = files_->ChosenNames();
    std::vector<std::string> paths;
    for (const QString& name : names) paths.push_back(PathFromQ(files_->PathOf(name)));
    const std::size_t before = window_->GetDoc().GetInputs().size();
    AddInputs(*window_, paths);
    // A sign that the Add happened, the package search's finds included.
    const std::size_t added =
        window_->GetDoc().GetInputs().size() - std::min(before, window_->GetDoc().GetInputs().size());
    if (added == 0)
        fileName_->setText(names.size() == 1
                               ? "Not added: " + names.front() + " (already listed or of no file type)"
                               : QStringLiteral("Nothing added (already listed or of no file type)"));
    else
        fileName_->setText(added == 1 ? "Added to the project: 1 file"
                                      : QStringLiteral("Added to the project: %1 files").arg(added));
}
