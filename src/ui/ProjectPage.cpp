#include "ui/ProjectPage.h"

#include <QHBoxLayout>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/Error.h"
#include "ui/McDialog.h"
#include "ui/McDialogs.h"
#include "ui/UiControls.h"

TMcProjectPage::TMcProjectPage(TMcDialog& window) : QWidget(&window), window_(window) {
    setObjectName("ProjectTabSheet");
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    newButton_ = MakeToolButton("ProjectNewBitBtn", "New", "Create new project", this);
    openButton_ = MakeToolButton("ProjectOpenBitBtn", "Open", "Open existing project", this);
    saveButton_ = MakeToolButton("ProjectSaveBitBtn", "Save", "Save the project", this);
    projectPanel_ = new TMcPanel("ProjectProjectPanel", this);
    bar->addWidget(newButton_);
    bar->addWidget(openButton_);
    bar->addWidget(saveButton_);
    bar->addWidget(projectPanel_, 1);
    layout->addLayout(bar);
    pages_ = new QTabWidget(this);
    pages_->setObjectName("ProjectPageControl");
    layout->addWidget(pages_, 1);
    connect(newButton_, &QToolButton::clicked, this, &TMcProjectPage::NewProject);
    connect(openButton_, &QToolButton::clicked, this, &TMcProjectPage::OpenProject);
    connect(saveButton_, &QToolButton::clicked, this, &TMcProjectPage::SaveProject);
    connect(pages_, &QTabWidget::currentChanged, this, [this](int) { window_.Populate(); });
}

void TMcProjectPage::SelectFirstPages() {
    pages_->setCurrentIndex(0);
}

void TMcProjectPage::Refresh() {
    CMcDoc& doc = window_.GetDoc();
    saveButton_->setEnabled(doc.IsModified());
    ShowText(projectPanel_, PathToQ(doc.GetProjectFile().GetNameExt()));
}

void TMcProjectPage::NewProject() {
    CMcDoc& doc = window_.GetDoc();
    if (doc.IsModified() && !AskDisposal("Erase document anyway ?")) return;
    doc.LoadDefaults(window_.GetExePath());
    window_.Populate();
}

void TMcProjectPage::OpenProject() {
    CMcDoc& doc = window_.GetDoc();
    if (doc.IsModified() && !AskDisposal("Open a document anyway ?")) return;
    const auto path = AskOpenFile("*.mcp");
    if (!path) return;
    window_.OpenProject(*path);
}

void TMcProjectPage::SaveProject() {
    CMcDoc& doc = window_.GetDoc();
    if (doc.GetProjectFile().GetBase().empty()) doc.SetProjectFile(doc.GetMapInput().GetFile().GetPath());
    const auto path = AskSaveFile("*.mcp", doc.GetProjectFile().GetBase());
    if (!path) return;
    doc.SetProjectFile(*path);
    try {
        doc.SaveProject(*path);
    } catch (const CError& e) {
        ShowError(PathToQ(*path) + ":\n" + ToQ(e.GetMessage()));
        window_.Populate();
        return;
    }
    doc.SetModified(false);
    window_.Populate();
}
