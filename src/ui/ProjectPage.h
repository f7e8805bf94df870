// The Project page of the main window: the tool bar (New, Open, Save) and
// the pages Paths, Deny List, File Types and Readme.
#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class TMcDialog;
class TMcPanel;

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
};
