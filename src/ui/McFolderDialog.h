// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The dialog that chooses a folder: the browser of the Open and Save
// dialogs, its file list showing what the folder holds of the given mask,
// and the folder open in the directory list as the choice.
#pragma once

#include <optional>
#include <string>

#include "ui/McFileDialogs.h"

class TMcFolderDialog : public TMcBrowseDialog {
    Q_OBJECT
public:
    explicit TMcFolderDialog(QWidget* parent = nullptr);
    void SetMask(const QString& mask);
    // Opens the folder when it exists.
    void SetFolder(const QString& folder);
    QString Folder() const;

    // Asks for a name and makes a folder of that name in the open one,
    // then opens it; a failure is shown with its reason.
    void NewFolder();

private:
    TMcPanel* folder_;
};

// Asks for a folder, starting at start (the current directory when empty
// or missing); nothing when the user cancels.
std::optional<std::string> AskFolder(const std::string& mask, const std::string& start);
