// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The Files page of the main window: the project's inputs with their check
// marks, and the preview panes that show the chosen input.
#pragma once

#include <QStringList>
#include <QWidget>

#include "project/McInput.h"
#include "ui/UiControls.h"

class QListWidgetItem;
class QTabWidget;
class QToolButton;
class TMcDialog;
class TMcFilesPane;
class TMcUnrealPane;

// The input list: a check list that also takes files dropped from a file
// manager.
class TMcInputList : public TMcCheckList {
    Q_OBJECT
public:
    explicit TMcInputList(const QString& objectName, QWidget* parent = nullptr);

signals:
    // Local files dropped onto the list, as full paths.
    void filesDropped(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class TMcFilesPage : public QWidget {
    Q_OBJECT
public:
    explicit TMcFilesPage(TMcDialog& window);
    // Selects the first page of every page control of the tab.
    void SelectFirstPages();
    // Refreshes the page from the document (the refresh guard is raised).
    void Refresh();

    // The input of the chosen line; an input whose type shows no pane when
    // no line is chosen.
    CMcInput GetSelectedInput() const;
    // Whether the line is marked as the line of an input whose file is missing.
    static bool IsMarkedMissing(const QListWidgetItem* line);
    // Adds files as the Add files dialog does: denied names are skipped,
    // each other file is added, the package search runs, then a refresh.
    void AddDroppedFiles(const QStringList& paths);

private:
    // Greys the lines of inputs whose file is missing and says so.
    void MarkMissingInputs();
    void Ticked();
    void DeleteInput();

    TMcDialog& window_;
    QToolButton* addButton_;
    QToolButton* deleteButton_;
    QToolButton* importButton_;
    TMcPanel* projectPanel_;
    TMcInputList* inputs_;
    QTabWidget* panes_;
    TMcUnrealPane* unrealPane_;
};
