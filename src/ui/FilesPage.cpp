#include "ui/FilesPage.h"

#include "ui/McDialog.h"

TMcFilesPage::TMcFilesPage(TMcDialog& window) : QWidget(&window), window_(window) {
    setObjectName("FilesTabSheet");
}

void TMcFilesPage::SelectFirstPages() {}

void TMcFilesPage::Refresh() {}
