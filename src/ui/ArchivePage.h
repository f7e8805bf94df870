// The Archive page of the main window: the Zip, GZip and UMOD settings and releases.
#pragma once

#include <QWidget>

class TMcDialog;

class TMcArchivePage : public QWidget {
    Q_OBJECT
public:
    explicit TMcArchivePage(TMcDialog& window);
    // Selects the first page of every page control of the tab.
    void SelectFirstPages();
    // Refreshes the page from the document (the refresh guard is raised).
    void Refresh();

private:
    TMcDialog& window_;
};
