// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/ArchivePage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "foundation/Error.h"
#include "packaging/ReadmeTemplate.h"
#include "packaging/UmodRelease.h"
#include "project/McDoc.h"
#include "project/ReleaseCheck.h"
#include "ui/McDialog.h"
#include "ui/DialogWrappers.h"
#include "ui/RedirectPage.h"
#include "ui/UiControls.h"

struct SArchiveSettings {
    const char* pageName;
    const char* pathGroupName;
    QStringList pathItems;
    const char* compressGroupName;
    QStringList compressItems;
    const char* textGroupName;
    const char* textGroupCaption;
    const char* newName;
    const char* newHint;
    const char* openName;
    const char* openHint;
    const char* saveName;
    const char* saveHint;
    const char* wizardName;
    const char* memoName;
    const char* saveButtonName;
    const char* saveButtonCaption;
    int (CMcDoc::*getPathMode)() const;
    void (CMcDoc::*setPathMode)(int);
    int (CMcDoc::*getCompressMode)() const;
    void (CMcDoc::*setCompressMode)(int);
    const std::string& (CMcDoc::*getText)() const;
    void (CMcDoc::*setText)(std::string_view);
    EMcReleaseKind kind;
};

namespace {

const char* const kWizardHint = "Generate from readme template";

const SArchiveSettings kZipSettings{
    "ZipTabSheet",
    "ArchiveZipPathnamesRadioGroup",
    {"Use Unreal compatible path names", "Use full path name", "Junk directory information"},
    "ArchiveZipCompressionRadioGroup",
    {"Use best available compression", "Don't compress already compressed files",
     "Do not compress - just store"},
    "GroupBox3",
    "Zip Comment",
    "ArchiveZipCommentNewBitBtn",
    "Create new comment",
    "ArchiveZipCommentOpenBitBtn",
    "Load comment from file",
    "ArchiveZipCommentSaveBitBtn",
    "Save comment to file",
    "ArchiveZipCommentWizardBitBtn",
    "ArchiveZipCommentMemo",
    "ArchiveZipSaveButton",
    "Save Zip",
    &CMcDoc::GetZipPathMode,
    &CMcDoc::SetZipPathMode,
    &CMcDoc::GetZipCompressMode,
    &CMcDoc::SetZipCompressMode,
    &CMcDoc::GetZipComment,
    &CMcDoc::SetZipComment,
    EMcReleaseKind::Zip,
};

const SArchiveSettings kGZipSettings{
    "GZipTabSheet",
    "ArchiveGZipPathRadioGroup",
    {"Use Unreal compatibe path names", "Use full path name", "Junk directory information"},
    "ArchiveGZipCompressionRadioGroup",
    {"Use best available compression", "Do not compress - just make the TAR"},
    "GroupBox4",
    "GZip Readme File",
    "ArchiveGZipNewReadmeBitBtn",
    "Create new readme",
    "ArchiveGZipOpenReadmeBitBtn",
    "Load readme from file",
    "ArchiveGZipSaveReadmeBitBtn",
    "Save readme to file",
    "ArchiveGZipCommentWizardBitBtn",
    "ArchiveGZipReadmeMemo",
    "ArchiveGZipSaveButton",
    "Save GZip",
    &CMcDoc::GetGZipPathMode,
    &CMcDoc::SetGZipPathMode,
    &CMcDoc::GetGZipCompressMode,
    &CMcDoc::SetGZipCompressMode,
    &CMcDoc::GetGZipComment,
    &CMcDoc::SetGZipComment,
    EMcReleaseKind::GZip,
};

bool HasInputs(const CMcDoc& doc) {
    return !doc.GetInputs().empty();
}

// Asks for the archive's name (the save dialog's mask by the document's
// settings, proposing the map's base name) and writes the archive behind
// the compression progress dialog. An existing file of that name stays
// until the job has completely written its replacement (the save dialog
// asked before it was chosen); a failed or cancelled job leaves it as it
// was. A refusal or a failure is shown; a cancel is not.
void ReleaseArchive(TMcDialog& window, EMcReleaseKind kind) {
    CMcDoc& doc = window.GetDoc();
    const auto mask = ReleaseSaveMask(doc, kind);
    if (!mask) return;
    CWindowReleaseQueries queries(true);
    const auto result = MakeWindowRelease(window, kind, queries, [&] {
        return AskSaveFile(*mask, doc.GetMapInput().GetFile().GetBase());
    });
    if (result && result->error && !IsCancelled(result->error)) ShowError(*result->error);
    window.Populate();
}

// A tool button of a text's group; the hint says what it does.
QToolButton* TextButton(const char* name, const char* caption, const char* hint, QWidget* parent) {
    QToolButton* button = MakeToolButton(name, caption, hint, parent);
    button->setMinimumWidth(64);
    return button;
}

// A label for a one-line edit.
QLabel* Label(const char* name, const char* caption, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

// A four-digit field.
QLineEdit* NumberEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setInputMask("9999");
    edit->setFont(FixedFont());
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance("00000") + 16);
    return edit;
}

QLineEdit* TextEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// A radio group whose items keep together at its top when a taller
// neighbour stretches it.
TMcRadioGroup* RadioGroup(const char* name, const QString& caption, const QStringList& items,
                          QWidget* parent) {
    auto* group = new TMcRadioGroup(name, caption, items, parent);
    if (auto* grid = qobject_cast<QGridLayout*>(group->layout())) grid->setRowStretch(group->Count(), 1);
    return group;
}

QString FourDigits(int value) {
    return QString::asprintf("%04d", value);
}

}  // namespace

bool CWindowReleaseQueries::ReplaceExisting(const std::string& path, const std::string& note) {
    if (!replace_) throw CError::File(path, FileExistsReason(note));
    return true;
}

bool CWindowReleaseQueries::WriteDespiteFindings(const std::vector<SMcFinding>& findings, bool hasErrors) {
    if (!hasErrors) return true;
    std::vector<std::string> problems;
    for (const SMcFinding& finding : findings)
        if (finding.severity == EMcSeverity::Error) problems.push_back(finding.text);
    return AskWriteRelease(problems);
}

std::optional<SMcRecipeResult> MakeWindowRelease(TMcDialog& window, EMcReleaseKind kind,
                                                 IReleaseQueries& queries,
                                                 const std::function<std::optional<std::string>()>& chooseOutput,
                                                 const SMcRedirectOptions& redirect) {
    CMcDoc& doc = window.GetDoc();
    // What keeps the check from running is a problem to ask about as well.
    std::optional<std::string> problem;
    // The check's options point into the knowledge, which outlives the recipe.
    std::optional<SMcGameKnowledge> knowledge;
    SMcCheckOptions games;
    try {
        knowledge = LoadGameKnowledgeFor(window.GetExePath(), doc);
        games = knowledge->CheckOptions();
    } catch (const CError& e) {
        problem = e.GetMessage();
    } catch (const std::exception& e) {
        problem = e.what();
    }
    CReleaseRecipe recipe(doc, kind, std::move(games));
    recipe.SetRedirectOptions(redirect);
    if (!problem) {
        try {
            if (!recipe.AcceptFindings(queries)) return std::nullopt;
        } catch (const CError& e) {
            problem = e.GetMessage();
        } catch (const std::exception& e) {
            problem = e.what();
        }
    }
    if (problem && !AskWriteRelease({*problem})) return std::nullopt;
    const auto output = chooseOutput();
    if (!output) return std::nullopt;
    try {
        if (!recipe.SetOutput(*output, queries)) return std::nullopt;
    } catch (const CError& e) {
        SMcRecipeResult refused;
        refused.error = e;
        return refused;
    } catch (const std::exception& e) {
        SMcRecipeResult refused;
        refused.error = CError::File(*output, e.what());
        return refused;
    }
    return recipe.Run(&window.GetArchiveProgressView());
}

int MaskedNumber(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text[start] == u'0') ++start;
    bool ok = false;
    const int value = text.mid(start).toInt(&ok, 10);
    return ok ? value : 0;
}

// ---- The Zip and GZip pages ----

TMcArchiveSettingsPage::TMcArchiveSettingsPage(TMcDialog& window, const SArchiveSettings& settings,
                                               QWidget* parent)
    : QWidget(parent), window_(window), settings_(settings) {
    setObjectName(settings.pageName);
    pathGroup_ = RadioGroup(settings.pathGroupName, "Path names", settings.pathItems, this);
    compressGroup_ = RadioGroup(settings.compressGroupName, "Compression", settings.compressItems, this);

    auto* textGroup = new QGroupBox(settings.textGroupCaption, this);
    textGroup->setObjectName(settings.textGroupName);
    newButton_ = TextButton(settings.newName, "New", settings.newHint, textGroup);
    openButton_ = TextButton(settings.openName, "Open", settings.openHint, textGroup);
    saveTextButton_ = TextButton(settings.saveName, "Save", settings.saveHint, textGroup);
    wizardButton_ = TextButton(settings.wizardName, "Wizard", kWizardHint, textGroup);
    memo_ = new QPlainTextEdit(textGroup);
    memo_->setTabChangesFocus(true);  // Tab moves on, as in every other field
    memo_->setObjectName(settings.memoName);
    memo_->setFont(FixedFont());
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* buttons = new QHBoxLayout;
    for (QToolButton* button : {newButton_, openButton_, saveTextButton_, wizardButton_})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto* textLayout = new QVBoxLayout(textGroup);
    textLayout->addLayout(buttons);
    textLayout->addWidget(memo_, 1);

    saveButton_ = new QPushButton(settings.saveButtonCaption, this);
    saveButton_->setObjectName(settings.saveButtonName);

    auto* groups = new QHBoxLayout;
    groups->addWidget(pathGroup_, 1);
    groups->addWidget(compressGroup_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(saveButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(textGroup, 1);
    layout->addLayout(bottom);

    // The radio groups store their item without a refresh: nothing else on
    // the page depends on them.
    // The setters are copied into the handlers, which call them on the
    // window's current project.
    connect(pathGroup_, &TMcRadioGroup::itemChanged, this,
            [this, setPathMode = settings_.setPathMode](int item) {
                if (window_.IsRefreshing()) return;
                (window_.GetDoc().*setPathMode)(item);
            });
    connect(compressGroup_, &TMcRadioGroup::itemChanged, this,
            [this, setCompressMode = settings_.setCompressMode](int item) {
                if (window_.IsRefreshing()) return;
                (window_.GetDoc().*setCompressMode)(item);
            });
    connect(memo_, &QPlainTextEdit::textChanged, this, [this, setText = settings_.setText] {
        if (window_.IsRefreshing()) return;
        // Populate sets the memo's text again; the caret stays where the
        // user typed.
        const int caret = memo_->textCursor().position();
        (window_.GetDoc().*setText)(FromQ(memo_->toPlainText()));
        window_.Populate();
        if (memo_->textCursor().position() != caret) {
            QTextCursor cursor = memo_->textCursor();
            cursor.setPosition(std::min(caret, memo_->document()->characterCount() - 1));
            memo_->setTextCursor(cursor);
        }
    });
    connect(newButton_, &QToolButton::clicked, this, &TMcArchiveSettingsPage::NewText);
    connect(openButton_, &QToolButton::clicked, this, &TMcArchiveSettingsPage::OpenText);
    connect(saveTextButton_, &QToolButton::clicked, this, &TMcArchiveSettingsPage::SaveText);
    connect(wizardButton_, &QToolButton::clicked, this, &TMcArchiveSettingsPage::MakeTextFromTemplate);
    connect(saveButton_, &QPushButton::clicked, this, &TMcArchiveSettingsPage::SaveArchive);
}

void TMcArchiveSettingsPage::Refresh() {
    const CMcDoc& doc = window_.GetDoc();
    const bool inputs = HasInputs(doc);
    for (QWidget* control : std::initializer_list<QWidget*>{newButton_, openButton_, saveTextButton_,
                                                            wizardButton_, saveButton_})
        control->setEnabled(inputs);
    EnableRadioGroup(pathGroup_, inputs);
    EnableRadioGroup(compressGroup_, inputs);
    EnableMemo(memo_, inputs);
    if (!inputs) return;
    pathGroup_->SetItemIndex((doc.*settings_.getPathMode)());
    compressGroup_->SetItemIndex((doc.*settings_.getCompressMode)());
    SetMemoText(memo_, ToQ((doc.*settings_.getText)()));
    const bool hasText = !memo_->toPlainText().isEmpty();
    saveTextButton_->setEnabled(hasText);
    newButton_->setEnabled(hasText);
}

void TMcArchiveSettingsPage::NewText() {
    if (!(window_.GetDoc().*settings_.getText)().empty() && !AskDisposal(kEraseTextQuestion)) return;
    (window_.GetDoc().*settings_.setText)("");
    window_.Populate();
}

void TMcArchiveSettingsPage::OpenText() {
    {
        // The memo's own change handler stays quiet while the file loads.
        const TMcDialog::CGuard guard(window_);
        LoadMemoText(window_, memo_);
        (window_.GetDoc().*settings_.setText)(FromQ(memo_->toPlainText()));
    }
    window_.Populate();
}

void TMcArchiveSettingsPage::SaveText() {
    SaveMemoText(memo_);
}

void TMcArchiveSettingsPage::MakeTextFromTemplate() {
    CMcDoc& doc = window_.GetDoc();
    const auto text = MakeReadme(doc);
    if (!text) return;
    (doc.*settings_.setText)(*text);
    window_.Populate();
}

void TMcArchiveSettingsPage::SaveArchive() {
    ReleaseArchive(window_, settings_.kind);
}

// ---- The UMOD page ----

TMcUmodPage::TMcUmodPage(TMcDialog& window, QWidget* parent) : QWidget(parent), window_(window) {
    setObjectName("UmodTabSheet");
    productEdit_ = TextEdit("ArchiveUmodProductEdit", this);
    versionEdit_ = NumberEdit("ArchiveUmodVersionMaskEdit", this);
    setupTitleEdit_ = TextEdit("ArchiveUmodSetWinTitleEdit", this);
    autoPlayTitleEdit_ = TextEdit("ArchiveUmodPlayWinTitleEdit", this);

    auto* engines = new QGroupBox("&Engine Requirements - Minimum versions", this);
    engines->setObjectName("GroupBox5");
    utVersionEdit_ = NumberEdit("ArchiveUmodUtVersionMaskEdit", engines);
    ut2k3VersionEdit_ = NumberEdit("ArchiveUmodUt2k3VersionMaskEdit", engines);
    auto* engineLayout = new QHBoxLayout(engines);
    engineLayout->addWidget(Label("Label35", "UT", utVersionEdit_, engines));
    engineLayout->addWidget(utVersionEdit_);
    engineLayout->addSpacing(16);
    engineLayout->addWidget(Label("Label38", "UT2003", ut2k3VersionEdit_, engines));
    engineLayout->addWidget(ut2k3VersionEdit_);
    engineLayout->addStretch(1);

    typeGroup_ = new TMcRadioGroup("ArchiveUmodTypeRadioGroup", "UMOD Type",
                                   {"Detect UMOD type automatically", "Create UMOD for Unreal Tournament",
                                    "Create UT2MOD for Unreal Tournament 2003"},
                                   this);
    archiveGroup_ = new TMcRadioGroup("ArchiveUmodArchiveRadioGroup", "Archiving",
                                      {"Create the UMOD and put it into a Zip with maximal compression",
                                       "Create the UMOD and put if into a GZip with maximal compression",
                                       "Create the UMOD and leave it as is"},
                                      this);
    saveButton_ = new QPushButton("Save UMOD", this);
    saveButton_->setObjectName("SaveUmodButton");
    saveButton_->setDefault(true);

    auto* fields = new QGridLayout;
    fields->addWidget(Label("Label4", "Product Name and Version", productEdit_, this), 0, 0);
    fields->addWidget(productEdit_, 0, 1);
    fields->addWidget(versionEdit_, 0, 2);
    fields->addWidget(Label("Label36", "Setup Window Title", setupTitleEdit_, this), 1, 0);
    fields->addWidget(setupTitleEdit_, 1, 1, 1, 2);
    fields->addWidget(Label("Label37", "Auto Play Window Title", autoPlayTitleEdit_, this), 2, 0);
    fields->addWidget(autoPlayTitleEdit_, 2, 1, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(saveButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(engines);
    layout->addWidget(typeGroup_);
    layout->addWidget(archiveGroup_);
    layout->addStretch(1);
    layout->addLayout(bottom);

    Connect(productEdit_, &CMcDoc::SetUmodProductName);
    Connect(setupTitleEdit_, &CMcDoc::SetUmodSetupTitle);
    Connect(autoPlayTitleEdit_, &CMcDoc::SetUmodAutopTitle);
    ConnectNumber(versionEdit_, &CMcDoc::SetUmodProductVer);
    ConnectNumber(utVersionEdit_, &CMcDoc::SetUmodUtVer);
    ConnectNumber(ut2k3VersionEdit_, &CMcDoc::SetUmodUt2k3Ver);
    Connect(typeGroup_, &CMcDoc::SetUmodType);
    Connect(archiveGroup_, &CMcDoc::SetUmodArchive);
    connect(saveButton_, &QPushButton::clicked, this, &TMcUmodPage::SaveUmod);
}

void TMcUmodPage::Connect(QLineEdit* edit, void (CMcDoc::*set)(std::string_view)) {
    connect(edit, &QLineEdit::textChanged, this, [this, edit, set] {
        if (window_.IsRefreshing()) return;
        (window_.GetDoc().*set)(FromQ(edit->text()));
        window_.Populate();
    });
}

void TMcUmodPage::ConnectNumber(QLineEdit* edit, void (CMcDoc::*set)(int)) {
    connect(edit, &QLineEdit::textChanged, this, [this, edit, set] {
        if (window_.IsRefreshing()) return;
        (window_.GetDoc().*set)(MaskedNumber(edit->text()));
        window_.Populate();
    });
}

void TMcUmodPage::Connect(TMcRadioGroup* group, void (CMcDoc::*set)(int)) {
    connect(group, &TMcRadioGroup::itemChanged, this, [this, set](int item) {
        if (window_.IsRefreshing()) return;
        (window_.GetDoc().*set)(item);
        window_.Populate();
    });
}

void TMcUmodPage::Refresh() {
    CMcDoc& doc = window_.GetDoc();
    const bool inputs = HasInputs(doc);
    saveButton_->setEnabled(inputs);
    for (QLineEdit* edit : {productEdit_, setupTitleEdit_, autoPlayTitleEdit_}) EnableEdit(edit, inputs);
    for (QLineEdit* edit : {utVersionEdit_, ut2k3VersionEdit_, versionEdit_}) EnableMaskedEdit(edit, inputs);
    EnableRadioGroup(typeGroup_, inputs);
    EnableRadioGroup(archiveGroup_, inputs);
    if (!inputs) return;
    SetUmodDefaults(doc);
    SetEditText(productEdit_, ToQ(doc.GetUmodProductName()));
    SetEditText(versionEdit_, FourDigits(doc.GetUmodProductVer()));
    SetEditText(utVersionEdit_, FourDigits(doc.GetUmodUtVer()));
    SetEditText(ut2k3VersionEdit_, FourDigits(doc.GetUmodUt2k3Ver()));
    SetEditText(setupTitleEdit_, ToQ(doc.GetUmodSetupTitle()));
    SetEditText(autoPlayTitleEdit_, ToQ(doc.GetUmodAutopTitle()));
    typeGroup_->SetItemIndex(doc.GetUmodType());
    archiveGroup_->SetItemIndex(doc.GetUmodArchive());
}

void TMcUmodPage::SaveUmod() {
    ReleaseArchive(window_, EMcReleaseKind::Umod);
}

// ---- The tab ----

TMcArchivePage::TMcArchivePage(TMcDialog& window) : QWidget(&window), window_(window) {
    setObjectName("ArchiveTabSheet");
    projectPanel_ = new TMcPanel("ArchiveProjectPanel", this);
    projectPanel_->setText("Untitled.mcp");
    pages_ = new QTabWidget(this);
    pages_->setObjectName("ArchivePageControl");
    pages_->setStyleSheet("QTabBar::tab { min-width: 80px; }");
    zipPage_ = new TMcArchiveSettingsPage(window, kZipSettings, pages_);
    gzipPage_ = new TMcArchiveSettingsPage(window, kGZipSettings, pages_);
    umodPage_ = new TMcUmodPage(window, pages_);
    redirectPage_ = new TMcRedirectPage(window, pages_);
    pages_->addTab(zipPage_, "Zip");
    pages_->addTab(gzipPage_, "GZip");
    pages_->addTab(redirectPage_, "Redirect");
    pages_->addTab(umodPage_, "UMOD");
    // The UMOD page stays out of reach: its tab hidden, the page disabled.
    pages_->setTabVisible(pages_->indexOf(umodPage_), false);
    umodPage_->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(projectPanel_);
    layout->addWidget(pages_, 1);
    connect(pages_, &QTabWidget::currentChanged, this, [this](int) { window_.Populate(); });
}

void TMcArchivePage::SelectFirstPages() {
    pages_->setCurrentIndex(0);
}

void TMcArchivePage::Refresh() {
    ShowText(projectPanel_, PathToQ(window_.GetDoc().GetProjectFile().GetNameExt()));
    QWidget* page = pages_->currentWidget();
    if (page == zipPage_)
        zipPage_->Refresh();
    else if (page == gzipPage_)
        gzipPage_->Refresh();
    else if (page == umodPage_)
        umodPage_->Refresh();
    else if (page == redirectPage_)
        redirectPage_->Refresh();
}
