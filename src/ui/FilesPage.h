// The Files page of the main window: the input list and the preview panes.
#pragma once

#include <QWidget>

class TMcDialog;

class TMcFilesPage : public QWidget {
    Q_OBJECT
public:
    explicit TMcFilesPage(TMcDialog& window);
    // Selects the first page of every page control of the tab.
    void SelectFirstPages();
    // Refreshes the page from the document (the refresh guard is raised).
    void Refresh();

private:
    TMcDialog& window_;
};
