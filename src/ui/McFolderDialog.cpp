// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/McFolderDialog.h"

#include <QDir>
#include <QPushButton>

#include "ui/FileBrowser.h"
#include "ui/McDialogs.h"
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
    choose->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(choose, &QPushButton::clicked, this, &QDialog::accept);
    connect(directories_, &TMcDirectoryListBox::directoryChanged, this,
            [this](const QString& path) { folder_->setText(path); });
    LayOut(folder_, nullptr, cancel, choose);
    Start();
    folder_->setText(directories_->Directory());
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
