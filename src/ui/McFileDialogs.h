// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The dialogs that browse the file system: Open, Save and Add files. Each
// has a drive list feeding a directory list feeding a file list.
#pragma once

#include <QString>
#include <string>

#include "ui/McFormDialog.h"

class QLineEdit;
class QPushButton;
class TMcDialog;
class TMcDirectoryListBox;
class TMcDriveComboBox;
class TMcFileListBox;
class TMcPanel;

// The browsing controls of the three dialogs, started at the current
// directory.
class TMcBrowseDialog : public TMcFormDialog {
    Q_OBJECT
public:
    TMcBrowseDialog(const QString& caption, QSize size, bool multiSelect, QWidget* parent);
    TMcFileListBox* FileList() const { return files_; }
    TMcDirectoryListBox* DirectoryList() const { return directories_; }

protected:
    // Return in the directory list opens the chosen directory and goes no
    // further: it must not press the dialog's default button.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Return in the file list: true when the dialog handled it (otherwise
    // it presses the default button).
    virtual bool FileListReturn() { return false; }
    // Lays out the browser above the given row of controls.
    void LayOut(QWidget* nameRow, QWidget* lowerLeft, QPushButton* first, QPushButton* second);
    // Starts browsing at the current directory (after the subclass has
    // connected its handlers).
    void Start();

    TMcDriveComboBox* drives_;
    TMcDirectoryListBox* directories_;
    TMcFileListBox* files_;
};

class TMcOpenDialog : public TMcBrowseDialog {
    Q_OBJECT
public:
    explicit TMcOpenDialog(QWidget* parent = nullptr);
    void SetMask(const QString& mask);
    // The chosen file's full path; empty while none is chosen.
    QString FileName() const;

private:
    void FileChoiceChanged();

    TMcPanel* fileName_;
    QPushButton* open_;
};

class TMcSaveDialog : public TMcBrowseDialog {
    Q_OBJECT
public:
    explicit TMcSaveDialog(QWidget* parent = nullptr);
    // Both before the dialog is shown: the base name first, as setting the
    // mask lists the files again and fills the edit.
    void SetDefaultBaseName(const std::string& base) { defaultBase_ = base; }
    void SetMask(const QString& mask);
    QString FileName() const;
    const std::string& DefaultBaseName() const { return defaultBase_; }
    const std::string& DefaultExtension() const { return defaultExtension_; }

private:
    void FileListChanged();
    void FileNameChanged();
    void SaveClicked();

    QLineEdit* edit_;
    TMcPanel* mask_;
    QPushButton* save_;
    QString maskText_;
    std::string defaultBase_;
    std::string defaultExtension_;
};

class TMcAddFilesDialog : public TMcBrowseDialog {
    Q_OBJECT
public:
    explicit TMcAddFilesDialog(QWidget* parent = nullptr);
    // The window whose document receives the files.
    void SetWindow(TMcDialog& window);

protected:
    // Return on chosen files adds them, as "Add" does.
    bool FileListReturn() override;

private:
    void ChoiceChanged();
    void AddClicked();

    TMcDialog* window_ = nullptr;
    int busy_ = 0;
    TMcPanel* fileName_;
    QPushButton* add_;
};

// The default extension a mask offers: "*.mcp" gives ".mcp", "*.tar.gz"
// gives ".tar.gz" (the first entry, its first '*' removed, trimmed).
std::string MaskExtension(const std::string& mask);
// Whether the extension occurs in the mask as the end of an entry: followed
// by ',', ';', a control byte or blank, or the end of the mask.
bool EndsMaskEntry(const std::string& mask, const std::string& extension);
