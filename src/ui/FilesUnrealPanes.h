// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The "Unreal" pane of the Files page and its four sub-panes: the package
// header, and the name, export and import tables with the details of the
// chosen line.
#pragma once

#include <optional>
#include <vector>

#include "ui/FilesPane.h"

class QPlainTextEdit;
class QTabWidget;
class TMcFlagPanels;

// "Package": the seventeen header values.
class TMcPackagePane : public TMcFilesPane {
    Q_OBJECT
public:
    explicit TMcPackagePane(TMcDialog& window);
    void Refresh(const CMcInput& input) override;

private:
    void Empty();
    std::vector<TMcPanel*> panels_;
};

// "Names": the name table and the flags of the chosen name.
class TMcNamesPane : public TMcFilesPane {
    Q_OBJECT
public:
    explicit TMcNamesPane(TMcDialog& window);
    void Refresh(const CMcInput& input) override;

private:
    void Empty();
    std::optional<SMcFileKey> listed_;  // the package whose lines the list shows
    TMcTableList* list_;
    TMcFlagPanels* flags_;
};

// "Exports": the export table and the chosen export's class, references,
// flags and serial data.
class TMcExportsPane : public TMcFilesPane {
    Q_OBJECT
public:
    explicit TMcExportsPane(TMcDialog& window);
    void Refresh(const CMcInput& input) override;

private:
    void Empty();
    std::optional<SMcFileKey> listed_;  // the package whose lines the list shows
    TMcTableList* list_;
    TMcFlagPanels* flags_;
    std::vector<TMcPanel*> panels_;
};

// "Imports": the import table and the chosen import's class and package.
class TMcImportsPane : public TMcFilesPane {
    Q_OBJECT
public:
    explicit TMcImportsPane(TMcDialog& window);
    void Refresh(const CMcInput& input) override;

private:
    void Empty();
    std::optional<SMcFileKey> listed_;  // the package whose lines the list shows
    TMcTableList* list_;
    std::vector<TMcPanel*> panels_;
};

// The "Unreal" tab: refreshes its shown sub-pane.
class TMcUnrealPane : public TMcFilesPane {
    Q_OBJECT
public:
    explicit TMcUnrealPane(TMcDialog& window);
    void Refresh(const CMcInput& input) override;
    void SelectFirstPage();

private:
    QTabWidget* pages_;
};

// "Level": the map's author, title, ideal players and enter text.
class TMcLevelPane : public TMcFilesPane {
    Q_OBJECT
public:
    explicit TMcLevelPane(TMcDialog& window);
    void Refresh(const CMcInput& input) override;

private:
    void Empty();
    std::vector<TMcPanel*> panels_;
    QPlainTextEdit* enterText_;
};
