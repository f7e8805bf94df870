// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The Project page of the main window: the tool bar (New, Open, Save) and
// the pages Paths, Deny List, File Types and Readme.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class TMcCheckList;
class TMcDialog;
class TMcDirectoryListBox;
class TMcDriveComboBox;
class TMcFileListBox;
class TMcPanel;
class TMcRadioGroup;

// Paths: the folders searched for packages.
class TMcPathsPage : public QWidget {
    Q_OBJECT
public:
    explicit TMcPathsPage(TMcDialog& window);
    void Refresh();

private:
    TMcDialog& window_;
    TMcDriveComboBox* drives_;
    TMcDirectoryListBox* directories_;
    TMcPanel* pathPanel_;
    QToolButton* add_;
    TMcCheckList* list_;
    QToolButton* up_;
    QToolButton* down_;
    QToolButton* delete_;
    // The game folder the release check compares with.
    TMcPanel* gamePanel_;
    QToolButton* game_;
};

// Deny List: base names of files that are never packed.
class TMcDenyPage : public QWidget {
    Q_OBJECT
public:
    explicit TMcDenyPage(TMcDialog& window);
    void Refresh();

private:
    TMcDialog& window_;
    TMcDriveComboBox* drives_;
    TMcDirectoryListBox* directories_;
    TMcFileListBox* files_;
    QToolButton* add_;
    TMcCheckList* list_;
    QToolButton* delete_;
};

// File Types: the ordered types that classify files, and the chosen type's
// fields.
class TMcFileTypesPage : public QWidget {
    Q_OBJECT
public:
    explicit TMcFileTypesPage(TMcDialog& window);
    void Refresh();

private:
    // Replaces one field of the chosen type (edit applies it to the copy).
    template <class Edit>
    void EditChosenType(Edit edit);
    void ApplyName();
    // Sorts the inputs of a type whose rules were edited again, once the
    // rules memo is left (a rule half typed must not drop them), and names
    // the inputs that no type accepts any more.
    void ReclassifyEditedRules();
    bool eventFilter(QObject* watched, QEvent* event) override;

    TMcDialog& window_;
    std::string rulesEdited_;  // the type whose rules changed, "" when none
    TMcCheckList* list_;
    QToolButton* new_;
    QToolButton* delete_;
    QToolButton* up_;
    QToolButton* down_;
    QLineEdit* name_;
    QComboBox* rule_;
    QToolButton* addRule_;
    QPlainTextEdit* rules_;
    QLineEdit* targetDir_;
    QCheckBox* autoSearch_;
    QLineEdit* suffixes_;
    QCheckBox* panes_[9];
};

// Readme: the author data and the readme template.
class TMcReadmePage : public QWidget {
    Q_OBJECT
public:
    explicit TMcReadmePage(TMcDialog& window);
    void Refresh();

private:
    TMcDialog& window_;
    QLineEdit* name_;
    QLineEdit* email_;
    QLineEdit* website_;
    TMcRadioGroup* naming_;
    QLineEdit* fileName_;
    QCheckBox* html_;
    QPlainTextEdit* memo_;
    QToolButton* new_;
    QToolButton* open_;
    QToolButton* save_;
    QToolButton* preview_;
};

class TMcProjectPage : public QWidget {
    Q_OBJECT
public:
    explicit TMcProjectPage(TMcDialog& window);
    void SelectFirstPages();
    void Refresh();

    // The tool bar's handlers.
    void NewProject();
    void OpenProject();
    void SaveProject();

private:
    TMcDialog& window_;
    QToolButton* newButton_ = nullptr;
    QToolButton* openButton_ = nullptr;
    QToolButton* saveButton_ = nullptr;
    TMcPanel* projectPanel_ = nullptr;
    QTabWidget* pages_ = nullptr;
    TMcPathsPage* paths_ = nullptr;
    TMcDenyPage* deny_ = nullptr;
    TMcFileTypesPage* fileTypes_ = nullptr;
    TMcReadmePage* readme_ = nullptr;
};
