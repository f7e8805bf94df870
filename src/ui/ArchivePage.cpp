#include "ui/ArchivePage.h"

#include "ui/McDialog.h"

TMcArchivePage::TMcArchivePage(TMcDialog& window) : QWidget(&window), window_(window) {
    setObjectName("ArchiveTabSheet");
}

void TMcArchivePage::SelectFirstPages() {}

void TMcArchivePage::Refresh() {}
