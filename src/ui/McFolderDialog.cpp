// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/McFolderDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>

#include "ui/FileBrowser.h"
#include "ui/DialogWrappers.h"
#include "ui/UiControls.h"

namespace {

QPushButton* Button(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TMcFolderDialog::TMcFolderDialog(QWidget* parent)
    : TMcBrowseDialog("Modcrate - Choose Folder", QSize(353, 325), false, parent),
      folder_(new TMcPanel("FolderNamePanel", this, Qt::AlignLeft | Qt::AlignVCenter)) {
    auto* choose = Button("OkButton", "Choose", this);
    auto* cancel = Button("CancelButton", "Cancel", this);
    auto* newFolder = Button("NewFolderButton", "New Folder", this);
    choose->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(choose, &QPushButton::clicked, this, &QDialog::accept);
    connect(newFolder, &QPushButton::clicked, this, &TMcFolderDialog::NewFolder);
    connect(directories_, &TMcDirectoryListBox::directoryChanged, this,
            [this](const QString& path) { folder_->setText(path); });
    auto* lowerLeft = new QWidget(this);
    auto* lowerLeftLayout = new QHBoxLayout(lowerLeft);
    lowerLeftLayout->setContentsMargins(0, 0, 0, 0);
    lowerLeftLayout->addWidget(newFolder);
    lowerLeftLayout->addStretch(1);
    LayOut(folder_, lowerLeft, cancel, choose);
    Start();
    folder_->setText(directories_->Directory());
}

void TMcFolderDialog::NewFolder() {
    bool ok = false;
    const QString name = QInputDialog::getText(this, "Modcrate - New Folder",
                                               "Name of the new folder:", QLineEdit::Normal, {}, &ok)
                             .trimmed();
    if (!ok || name.isEmpty()) return;
    const QDir parent(directories_->Directory());
    if (name == "." || name == ".." || name.contains('/')) {
        ShowError(name + ": not a folder name");
        return;
    }
    if (!parent.mkdir(name)) {
        const QString path = parent.filePath(name);
        ShowError(path + (QFileInfo::exists(path) ? ": File exists" : ": Cannot make the folder"));
        return;
    }
    directories_->SetDirectory(parent.filePath(name));
}

void TMcFolderDialog::SetMask(const QString& mask) {
    files_->SetMask(mask);
}

void TMcFolderDialog::SetFolder(const QString& folder) {
    if (!folder.isEmpty() && QDir(folder).exists()) directories_->SetDirectory(folder);
}

QString TMcFolderDialog::Folder() const {
    return directories_->Directory();
}

std::optional<std::string> AskFolder(const std::string& mask, const std::string& start) {
    TMcFolderDialog dialog(DialogParent());
    dialog.SetMask(ToQ(mask));
    dialog.SetFolder(PathToQ(start));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return PathFromQ(dialog.Folder());
}
