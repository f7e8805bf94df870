// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/ProjectPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <optional>
#include <utility>

#include "foundation/Error.h"
#include "foundation/Text.h"
#include "packaging/ReadmeTemplate.h"
#include "project/GameInstall.h"
#include "project/McFile.h"
#include "ui/FileBrowser.h"
#include "ui/McDialog.h"
#include "ui/DialogWrappers.h"
#include "ui/UiControls.h"

namespace {

// Where the browsers of the pages start.
QString StartFolder() {
    return QDir::homePath();
}

// A column of buttons beside a list, pushed to the top.
QVBoxLayout* ButtonColumn(std::initializer_list<QWidget*> buttons) {
    auto* column = new QVBoxLayout;
    for (QWidget* button : buttons) column->addWidget(button);
    column->addStretch(1);
    return column;
}

// Wires Up and Down buttons of a check list: the document moves the chosen
// element, then the chosen row follows it.
void ConnectMoveButtons(TMcDialog& window, TMcCheckList* list, QToolButton* up, QToolButton* down,
                        std::function<void(CMcDoc&, const std::string&, int)> move) {
    const auto connectOne = [&window, list, move](QToolButton* button, int delta) {
        QObject::connect(button, &QToolButton::clicked, list, [&window, list, move, delta] {
            const int row = list->ChosenRow();
            if (row < 0 || row + delta < 0 || row + delta >= list->count()) return;
            move(window.GetDoc(), PathFromQ(list->ChosenText()), delta);
            {
                const TMcDialog::CGuard guard(window);
                list->setCurrentRow(row + delta);
            }
            window.Populate();
        });
    };
    connectOne(up, -1);
    connectOne(down, 1);
}

}  // namespace

// ---- Paths ----

TMcPathsPage::TMcPathsPage(TMcDialog& window) : QWidget(&window), window_(window) {
    setObjectName("ProjectPathsTabSheet");
    drives_ = new TMcDriveComboBox("ProjectPathsDriveComboBox", this);
    directories_ = new TMcDirectoryListBox("ProjectPathsDirectoryListBox", this);
    pathPanel_ = new TMcPanel("ProjectPathsPathPanel", this);
    add_ = MakeToolButton("ProjectPathsAddBitBtn", "Add", "Add this path", this);
    list_ = new TMcCheckList("ProjectPathsCheckListBox", this);
    up_ = MakeToolButton("ProjectPathsMoveUpBitBtn", "Up", "Search this directory earlier", this);
    down_ = MakeToolButton("ProjectPathsMoveDnBitBtn", "Down", "Search this directory later", this);
    delete_ = MakeToolButton("ProjectPathsDeleteBitBtn", "Delete", "Delete this directory", this);
    gamePanel_ = new TMcPanel("ProjectPathsGamePanel", this);
    game_ = MakeToolButton("ProjectPathsGameBitBtn", "Game",
                           "Use this folder as the game folder that the release check compares with "
                           "(none chosen: the installed games are used)",
                           this);

    auto* layout = new QGridLayout(this);
    auto* browse = new QVBoxLayout;
    browse->addWidget(drives_);
    browse->addWidget(directories_, 1);
    layout->addLayout(browse, 0, 0, 2, 1);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(pathPanel_, 1);
    addRow->addWidget(add_);
    layout->addLayout(addRow, 0, 1, 1, 2);
    layout->addWidget(list_, 1, 1);
    layout->addLayout(ButtonColumn({up_, down_, delete_}), 1, 2);
    layout->addWidget(gamePanel_, 2, 1);
    layout->addWidget(game_, 2, 2);
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(1, 3);

    const auto choose = [this](const QString& path) {
        if (window_.IsRefreshing()) return;
        ShowText(pathPanel_, path);
        window_.Populate();
    };
    connect(directories_, &TMcDirectoryListBox::directoryChanged, this, choose);
    connect(directories_, &TMcDirectoryListBox::directoryChosen, this, choose);
    ConnectBrowser(drives_, directories_, nullptr, StartFolder());
    pathPanel_->clear();

    connect(add_, &QToolButton::clicked, this, [this] {
        CMcDoc& doc = window_.GetDoc();
        const std::string path = PathFromQ(pathPanel_->text());
        if (path.empty() || doc.HasPath(path)) return;
        if (const auto same = doc.GetSamePath(path)) {
            ShowFileError(path, "The same folder as the search path " + PathToQ(*same));
            return;
        }
        doc.AddPath(path);
        doc.SetPathSelect(path, true);
        doc.AddGameFolder(path);
        window_.Populate();
    });
    connect(game_, &QToolButton::clicked, this, [this] {
        CMcDoc& doc = window_.GetDoc();
        const std::string path = PathFromQ(pathPanel_->text());
        // The chosen folder again: none chosen, the installed games count.
        if (path.empty() || StrEqualNoCase(path, doc.GetGameFolder())) {
            doc.SetGameFolder("");
        } else if (!ReadGameInstall(path)) {
            ShowFileError(path,
                          "Not a game folder: its System folder holds none of UnrealTournament.ini, "
                          "UT2004.ini, UT2003.ini and Unreal.ini");
            return;
        } else {
            doc.SetGameFolder(path);
        }
        window_.Populate();
    });
    connect(list_, &TMcCheckList::ticked, this, [this](int) {
        CMcDoc& doc = window_.GetDoc();
        std::string name;
        bool tick = false;
        if (ChosenTickDiffers(list_, ListElements(doc.GetPaths()), name, tick)) doc.SetPathSelect(name, tick);
        window_.Populate();
    });
    connect(list_, &QListWidget::currentRowChanged, this, [this](int) { window_.Populate(); });
    ConnectMoveButtons(window_, list_, up_, down_, [](CMcDoc& doc, const std::string& path, int delta) {
        delta < 0 ? doc.MovePathUp(path) : doc.MovePathDown(path);
    });
    DeleteKeyPresses(list_, delete_);
    connect(delete_, &QToolButton::clicked, this, [this] {
        if (list_->ChosenRow() < 0) return;
        window_.GetDoc().RemovePath(PathFromQ(list_->ChosenText()));
        window_.Populate();
    });
}

void TMcPathsPage::Refresh() {
    const CMcDoc& doc = window_.GetDoc();
    SyncCheckList(list_, doc.GetPaths());
    const std::string path = PathFromQ(pathPanel_->text());
    add_->setEnabled(!path.empty() && !doc.HasPath(path));
    const int row = list_->ChosenRow();
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row + 1 < list_->count());
    delete_->setEnabled(row >= 0);
    const std::string& folder = doc.GetGameFolder();
    const std::optional<SGameInstall> install = folder.empty() ? std::nullopt : ReadGameInstall(folder);
    ShowText(gamePanel_, folder.empty() ? QString("Game folder: none chosen; the installed games are used")
                                        : "Game folder: " + PathToQ(folder) + " (" +
                                              (install ? GameTitle(install->game) : "no game folder") + ")");
}

// ---- Deny List ----

TMcDenyPage::TMcDenyPage(TMcDialog& window) : QWidget(&window), window_(window) {
    setObjectName("ProjectDenyTabSheet");
    drives_ = new TMcDriveComboBox("ProjectDenyDriveComboBox", this);
    directories_ = new TMcDirectoryListBox("ProjectDenyDirectoryListBox", this);
    files_ = new TMcFileListBox("ProjectDenyFileListBox", true, this);
    add_ = MakeToolButton("ProjectDenyAddBitBtn", "Add", "Add the files to deny list", this);
    list_ = new TMcCheckList("ProjectDenyCheckListBox", this);
    delete_ = MakeToolButton("ProjectDenyDeleteBitBtn", "Delete", "Delete the files from deny list", this);

    auto* layout = new QGridLayout(this);
    auto* browse = new QVBoxLayout;
    browse->addWidget(drives_);
    browse->addWidget(directories_, 1);
    browse->addWidget(files_, 1);
    layout->addLayout(browse, 0, 0);
    layout->addLayout(ButtonColumn({add_}), 0, 1);
    layout->addWidget(list_, 0, 2);
    layout->addLayout(ButtonColumn({delete_}), 0, 3);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);

    ConnectBrowser(drives_, directories_, files_, StartFolder());
    const auto populate = [this] {
        if (!window_.IsRefreshing()) window_.Populate();
    };
    connect(files_, &TMcFileListBox::listChanged, this, populate);
    connect(files_, &QListWidget::itemSelectionChanged, this, populate);
    connect(add_, &QToolButton::clicked, this, [this] {
        CMcDoc& doc = window_.GetDoc();
        std::string added;
        for (const QString& name : files_->ChosenNames()) {
            std::string base = CMcFile(PathFromQ(name)).GetBase();
            StrLower(base);
            doc.AddDeny(base);
            doc.SetDenySelect(base, true);
            added = base;
        }
        window_.Populate();
        // The user sees the entry made (the last one, of several).
        const QList<QListWidgetItem*> shown = list_->findItems(ToQ(added), Qt::MatchFixedString);
        if (!added.empty() && !shown.isEmpty()) {
            list_->setCurrentItem(shown.front());
            list_->scrollToItem(shown.front(), QAbstractItemView::PositionAtCenter);
        }
    });
    connect(list_, &TMcCheckList::ticked, this, [this](int) {
        CMcDoc& doc = window_.GetDoc();
        std::string name;
        bool tick = false;
        if (ChosenTickDiffers(list_, ListElements(doc.GetDenyList()), name, tick))
            doc.SetDenySelect(name, tick);
        window_.Populate();
    });
    connect(list_, &QListWidget::currentRowChanged, this, [this](int) { window_.Populate(); });
    DeleteKeyPresses(list_, delete_);
    connect(delete_, &QToolButton::clicked, this, [this] {
        if (list_->ChosenRow() < 0) return;
        window_.GetDoc().RemoveDeny(FromQ(list_->ChosenText()));
        window_.Populate();
    });
}

void TMcDenyPage::Refresh() {
    const CMcDoc& doc = window_.GetDoc();
    SyncCheckList(list_, doc.GetDenyList());
    add_->setEnabled(!files_->ChosenNames().isEmpty());
    delete_->setEnabled(list_->ChosenRow() >= 0);
}

// ---- File Types ----

namespace {

const char* const kRuleKeywords[] = {
    "IsExe", "IsUnreal", "IsU1",      "IsUT",  "IsUT2003", "IsU2",   "NotExe", "NotUnreal",
    "NotU1", "NotUT",    "NotUT2003", "NotU2", "Suffix",   "Prefix", "Name",
};

const char* const kPaneCaptions[kMcPaneCount] = {
    "Unreal details", "Level Info", "Hexdump", "Screenshot",   "Textures",
    "Picture",        "Text",       "HTML",    "File details",
};

const char* const kPaneObjectNames[kMcPaneCount] = {
    "ProjectFileTypesPaneUnrealCheckBox",   "ProjectFileTypesPaneLevelCheckBox",
    "ProjectFileTypesPaneHexdumpCheckBox",  "ProjectFileTypesPaneScreenshotCheckBox",
    "ProjectFileTypesPaneTexturesCheckBox", "ProjectFileTypesPanePictureCheckBox",
    "ProjectFileTypesPaneTextCheckBox",     "ProjectFileTypesPaneHtmlCheckBox",
    "ProjectFileTypesPaneFileCheckBox",
};

}  // namespace

TMcFileTypesPage::TMcFileTypesPage(TMcDialog& window) : QWidget(&window), window_(window) {
    setObjectName("ProjectFileTypesTabSheet");
    list_ = new TMcCheckList("ProjectFileTypeCheckListBox", this);
    new_ = MakeToolButton("ProjectFileTypeNewBitBtn", "New", "Create new file type", this);
    delete_ = MakeToolButton("ProjectFileTypeDeleteBitBtn", "Delete", "Delete the file type", this);
    up_ = MakeToolButton("ProjectFileTypeUpBitBtn", "Up", "Detect this type earlier", this);
    down_ = MakeToolButton("ProjectFileTypeDownBitBtn", "Down", "Detect this type later", this);
    name_ = new QLineEdit(this);
    name_->setObjectName("ProjectFileTypesNameEdit");
    rule_ = new QComboBox(this);
    rule_->setObjectName("ProjectFileTypesRuleComboBox");
    for (const char* keyword : kRuleKeywords) rule_->addItem(keyword);
    addRule_ = MakeToolButton("ProjectFileTypesRulesAddBitBtn", "Add", "Add this rule", this);
    rules_ = new QPlainTextEdit(this);
    rules_->setTabChangesFocus(true);
    rules_->setObjectName("ProjectFileTypesRulesMemo");
    rules_->setFont(FixedFont());
    targetDir_ = new QLineEdit(this);
    targetDir_->setObjectName("ProjectFileTypesTargetDirEdit");
    autoSearch_ = new QCheckBox("Automated package searching", this);
    autoSearch_->setObjectName("ProjectFileTypesAutoSearchCheckBox");
    suffixes_ = new QLineEdit(this);
    suffixes_->setObjectName("ProjectFileTypesAutoSearchEdit");
    for (int i = 0; i < kMcPaneCount; ++i) {
        panes_[i] = new QCheckBox(kPaneCaptions[i], this);
        panes_[i]->setObjectName(kPaneObjectNames[i]);
    }

    // Left: the list and its buttons; right: the chosen type's fields.
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* buttons = new QHBoxLayout;
    for (QToolButton* b : {new_, delete_, up_, down_}) buttons->addWidget(b);
    buttons->addStretch(1);
    left->addLayout(buttons);
    left->addWidget(list_, 1);
    layout->addLayout(left, 2);

    auto* right = new QVBoxLayout;
    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel("Name", this);
    nameLabel->setBuddy(name_);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(name_, 1);
    right->addLayout(nameRow);
    auto* rulesGroup = new QGroupBox("Detection Rules", this);
    auto* rulesLayout = new QVBoxLayout(rulesGroup);
    auto* ruleRow = new QHBoxLayout;
    ruleRow->addWidget(rule_, 1);
    ruleRow->addWidget(addRule_);
    rulesLayout->addLayout(ruleRow);
    rulesLayout->addWidget(rules_, 1);
    right->addWidget(rulesGroup, 1);
    auto* targetGroup = new QGroupBox("Default target directory", this);
    (new QVBoxLayout(targetGroup))->addWidget(targetDir_);
    right->addWidget(targetGroup);
    auto* searchGroup = new QGroupBox("Automatic package searching", this);
    auto* searchLayout = new QGridLayout(searchGroup);
    searchLayout->addWidget(autoSearch_, 0, 0, 1, 2);
    auto* suffixLabel = new QLabel("Suffixes", this);
    suffixLabel->setBuddy(suffixes_);
    searchLayout->addWidget(suffixLabel, 1, 0);
    searchLayout->addWidget(suffixes_, 1, 1);
    right->addWidget(searchGroup);
    auto* panesGroup = new QGroupBox("Available preview panes", this);
    auto* panesLayout = new QGridLayout(panesGroup);
    for (int i = 0; i < kMcPaneCount; ++i) panesLayout->addWidget(panes_[i], i / 3, i % 3);
    right->addWidget(panesGroup);
    layout->addLayout(right, 3);

    connect(list_, &TMcCheckList::ticked, this, [this](int) {
        CMcDoc& doc = window_.GetDoc();
        std::string name;
        bool tick = false;
        if (ChosenTickDiffers(list_, ListElements(doc.GetFileTypes()), name, tick))
            doc.SetFileTypeSelect(name, tick);
        window_.Populate();
    });
    connect(list_, &QListWidget::currentRowChanged, this, [this](int) {
        ReclassifyEditedRules();
        window_.Populate();
    });
    connect(new_, &QToolButton::clicked, this, [this] {
        ReclassifyEditedRules();
        CMcDoc& doc = window_.GetDoc();
        if (!doc.HasFileType("Untitled")) {
            CMcFileType type;
            type.SetName("Untitled");
            type.SetSelect(true);
            doc.AddFileType(type);
        }
        // The new type (or the one of that name) is the one the fields edit.
        window_.Populate();
        const auto& types = doc.GetFileTypes();
        for (std::size_t i = 0; i < types.size(); ++i) {
            if (!StrEqualNoCase(types[i].GetName(), "Untitled")) continue;
            {
                const TMcDialog::CGuard guard(window_);
                list_->setCurrentRow(static_cast<int>(i));
            }
            window_.Populate();
            name_->setFocus();
            name_->selectAll();
            break;
        }
    });
    connect(delete_, &QToolButton::clicked, this, [this] {
        if (list_->ChosenRow() < 0) return;
        const std::string name = FromQ(list_->ChosenText());
        if (StrEqualNoCase(rulesEdited_, name)) rulesEdited_.clear();
        window_.GetDoc().DeleteFileType(name);
        window_.Populate();
    });
    ConnectMoveButtons(window_, list_, up_, down_, [](CMcDoc& doc, const std::string& name, int delta) {
        delta < 0 ? doc.MoveFileTypeUp(name) : doc.MoveFileTypeDown(name);
    });
    connect(addRule_, &QToolButton::clicked, this, [this] {
        if (list_->ChosenRow() < 0) return;
        rules_->insertPlainText(rule_->currentText());
        rules_->setFocus();
    });

    connect(name_, &QLineEdit::textEdited, this, [this] { ApplyName(); });
    // A name left taken or empty shows the type's name again.
    connect(name_, &QLineEdit::editingFinished, this, [this] { window_.Populate(); });
    connect(rules_, &QPlainTextEdit::textChanged, this, [this] {
        if (window_.IsRefreshing() || list_->ChosenRow() < 0) return;
        rulesEdited_ = FromQ(list_->ChosenText());
        EditChosenType([this](CMcFileType& t) { t.SetRules(FromQ(rules_->toPlainText())); });
    });
    rules_->installEventFilter(this);
    connect(targetDir_, &QLineEdit::textEdited, this, [this] {
        EditChosenType([this](CMcFileType& t) { t.SetTargetDir(FromQ(targetDir_->text())); });
    });
    connect(suffixes_, &QLineEdit::textEdited, this,
            [this] { EditChosenType([this](CMcFileType& t) { t.SetSuffixes(FromQ(suffixes_->text())); }); });
    connect(autoSearch_, &QCheckBox::toggled, this,
            [this](bool on) { EditChosenType([on](CMcFileType& t) { t.SetAutoSearch(on); }); });
    for (int i = 0; i < kMcPaneCount; ++i)
        connect(panes_[i], &QCheckBox::toggled, this, [this, i](bool on) {
            EditChosenType([i, on](CMcFileType& t) { t.SetPane(EMcPane(i), on); });
        });
}

template <class Edit>
void TMcFileTypesPage::EditChosenType(Edit edit) {
    if (window_.IsRefreshing() || list_->ChosenRow() < 0) return;
    CMcDoc& doc = window_.GetDoc();
    const std::string row = FromQ(list_->ChosenText());
    CMcFileType type = doc.GetFileType(row);
    edit(type);
    doc.EditFileType(row, type);
    if (StrEqualNoCase(rulesEdited_, row)) rulesEdited_ = type.GetName();
    window_.Populate();
}

void TMcFileTypesPage::ApplyName() {
    if (window_.IsRefreshing() || list_->ChosenRow() < 0) return;
    const std::string name = FromQ(name_->text());
    // A taken name (the chosen type's own in other letter case included)
    // is not applied, but stays in the edit: it may be on its way to a free
    // one, as "Code" to "Code2".
    if (window_.GetDoc().HasFileType(name)) return;
    EditChosenType([&name](CMcFileType& t) { t.SetName(name); });
}

void TMcFileTypesPage::ReclassifyEditedRules() {
    if (rulesEdited_.empty()) return;
    const std::string type = std::exchange(rulesEdited_, std::string());
    const std::vector<std::string> removed = window_.GetDoc().ReclassifyInputs(type);
    if (removed.empty()) return;
    QString text =
        QStringLiteral("No file type accepts these files any more; they were removed from the project:");
    for (const std::string& path : removed) text += '\n' + PathToQ(path);
    ShowMessage(text);
    window_.Populate();
}

bool TMcFileTypesPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rules_ && event->type() == QEvent::FocusOut) ReclassifyEditedRules();
    return QWidget::eventFilter(watched, event);
}

void TMcFileTypesPage::Refresh() {
    const CMcDoc& doc = window_.GetDoc();
    SyncCheckList(list_, doc.GetFileTypes());
    const int row = list_->ChosenRow();
    const bool chosen = row >= 0;
    delete_->setEnabled(chosen);
    up_->setEnabled(row > 0);
    down_->setEnabled(chosen && row + 1 < list_->count());
    addRule_->setEnabled(chosen);
    EnableEdit(name_, chosen);
    EnableComboBox(rule_, chosen);
    EnableMemo(rules_, chosen);
    EnableEdit(targetDir_, chosen);
    EnableCheckBox(autoSearch_, chosen);
    EnableEdit(suffixes_, chosen);
    for (QCheckBox* pane : panes_) EnableCheckBox(pane, chosen);
    if (!chosen) return;
    const CMcFileType type = doc.GetFileType(FromQ(list_->ChosenText()));
    SetEditText(name_, ToQ(type.GetName()));
    SetMemoText(rules_, ToQ(type.GetRules()));
    SetEditText(targetDir_, ToQ(type.GetTargetDir()));
    SetChecked(autoSearch_, type.GetAutoSearch());
    SetEditText(suffixes_, ToQ(type.GetSuffixes()));
    for (int i = 0; i < kMcPaneCount; ++i) SetChecked(panes_[i], type.GetPane(EMcPane(i)));
}

// ---- Readme ----

TMcReadmePage::TMcReadmePage(TMcDialog& window) : QWidget(&window), window_(window) {
    setObjectName("ProjectReadmeTabSheet");
    const auto edit = [this](const char* objectName) {
        auto* e = new QLineEdit(this);
        e->setObjectName(objectName);
        return e;
    };
    name_ = edit("ProjectReadmeNameEdit");
    email_ = edit("ProjectReadmeEmailEdit");
    website_ = edit("ProjectReadmeWebsiteEdit");
    naming_ = new TMcRadioGroup("ProjectReadmeRadioGroup", QString(), {"Auto", "None", "Manual"}, this, 3);
    naming_->setToolTip("Select how readme file name is determined");
    fileName_ = edit("ProjectReadmeFileNameEdit");
    html_ = new QCheckBox("HTML", this);
    html_->setObjectName("ProjectReadmeHtmlCheckBox");
    memo_ = new QPlainTextEdit(this);
    memo_->setTabChangesFocus(true);
    memo_->setObjectName("ProjectReadmeMemo");
    memo_->setFont(FixedFont());
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    new_ = MakeToolButton("ProjectReadmeNewBitBtn", "New", "Create new readme template", this);
    open_ = MakeToolButton("ProjectReadmeOpenBitBtn", "Open", "Load the template from file", this);
    save_ = MakeToolButton("ProjectReadmeSaveBitBtn", "Save", "Save the template to file", this);
    preview_ = MakeToolButton("ProjectReadmePreviewBitBtn", "Preview", "Preview", this);

    auto* layout = new QVBoxLayout(this);
    auto* author = new QGroupBox("Author information", this);
    auto* authorLayout = new QGridLayout(author);
    int r = 0;
    for (auto [caption, field] : {std::pair{"Name", name_}, {"E-mail", email_}, {"Website", website_}}) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        authorLayout->addWidget(label, r, 0);
        authorLayout->addWidget(field, r++, 1);
    }
    layout->addWidget(author);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(naming_);
    fileRow->addWidget(fileName_, 1);
    fileRow->addWidget(html_);
    layout->addLayout(fileRow);
    auto* buttons = new QHBoxLayout;
    for (QToolButton* b : {new_, open_, save_, preview_}) buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(memo_, 1);

    const auto changed = [this](auto apply) {
        return [this, apply] {
            if (window_.IsRefreshing()) return;
            apply(window_.GetDoc());
            window_.Populate();
        };
    };
    connect(name_, &QLineEdit::textEdited, this,
            changed([this](CMcDoc& d) { d.SetReadmeName(FromQ(name_->text())); }));
    connect(email_, &QLineEdit::textEdited, this,
            changed([this](CMcDoc& d) { d.SetReadmeEmail(FromQ(email_->text())); }));
    connect(website_, &QLineEdit::textEdited, this,
            changed([this](CMcDoc& d) { d.SetReadmeWebsite(FromQ(website_->text())); }));
    connect(fileName_, &QLineEdit::textEdited, this,
            changed([this](CMcDoc& d) { d.SetReadmeFileName(FromQ(fileName_->text())); }));
    connect(naming_, &TMcRadioGroup::itemChanged, this,
            changed([this](CMcDoc& d) { d.SetReadmeNaming(naming_->ItemIndex()); }));
    connect(html_, &QCheckBox::toggled, this,
            changed([this](CMcDoc& d) { d.SetReadmeHtml(html_->isChecked()); }));
    connect(memo_, &QPlainTextEdit::textChanged, this,
            changed([this](CMcDoc& d) { d.SetReadmeText(FromQ(memo_->toPlainText())); }));

    connect(new_, &QToolButton::clicked, this, [this] {
        if (!window_.GetDoc().GetReadmeText().empty() && !AskDisposal(kEraseTextQuestion)) return;
        window_.GetDoc().SetReadmeText("");
        window_.Populate();
    });
    connect(open_, &QToolButton::clicked, this, [this] {
        bool loaded = false;
        {
            const TMcDialog::CGuard guard(window_);
            loaded = LoadMemoText(window_, memo_);
        }
        // A cancelled dialog changes nothing.
        if (loaded) window_.GetDoc().SetReadmeText(FromQ(memo_->toPlainText()));
        window_.Populate();
    });
    connect(save_, &QToolButton::clicked, this, [this] { SaveMemoText(memo_); });
    connect(preview_, &QToolButton::clicked, this, [this] {
        if (const std::optional<std::string> text = MakeReadme(window_.GetDoc())) ShowReadme(*text);
    });
}

void TMcReadmePage::Refresh() {
    const CMcDoc& doc = window_.GetDoc();
    SetEditText(name_, ToQ(doc.GetReadmeName()));
    SetEditText(email_, ToQ(doc.GetReadmeEmail()));
    SetEditText(website_, ToQ(doc.GetReadmeWebsite()));
    naming_->SetItemIndex(doc.GetReadmeNaming());
    SetEditText(fileName_, ToQ(doc.GetReadmeFileName()));
    EnableMaskedEdit(fileName_, doc.GetReadmeNaming() == 2);
    SetChecked(html_, doc.GetReadmeHtml());
    SetMemoText(memo_, ToQ(doc.GetReadmeText()));
    const bool text = !memo_->toPlainText().isEmpty();
    new_->setEnabled(text);
    save_->setEnabled(text);
    preview_->setEnabled(text);
}

// ---- The Project page ----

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
    pages_->setDocumentMode(true);
    pages_->setStyleSheet("QTabBar::tab { min-width: 80px; }");
    paths_ = new TMcPathsPage(window);
    deny_ = new TMcDenyPage(window);
    fileTypes_ = new TMcFileTypesPage(window);
    readme_ = new TMcReadmePage(window);
    pages_->addTab(paths_, "Paths");
    pages_->addTab(deny_, "Deny List");
    pages_->addTab(fileTypes_, "File Types");
    pages_->addTab(readme_, "Readme");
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
    QWidget* page = pages_->currentWidget();
    if (page == paths_)
        paths_->Refresh();
    else if (page == deny_)
        deny_->Refresh();
    else if (page == fileTypes_)
        fileTypes_->Refresh();
    else if (page == readme_)
        readme_->Refresh();
}

void TMcProjectPage::NewProject() {
    CMcDoc& doc = window_.GetDoc();
    if (doc.IsModified() && !AskDisposal("Erase document anyway ?")) return;
    try {
        doc.LoadDefaults(window_.GetExePath());
    } catch (const CError& e) {
        ShowError(e);
    }
    window_.ProjectReplaced();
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
    // A new project offers the map's name.
    if (doc.GetProjectFile().GetBase().empty()) doc.SetProjectFile(doc.GetMapInput().GetFile().GetPath());
    const auto path = AskSaveFile("*.mcp", doc.GetProjectFile().GetBase());
    if (!path) {
        window_.Populate();
        return;
    }
    try {
        // The save replaces an existing file only once the new one is
        // complete, so nothing is deleted beforehand.
        doc.SaveProject(*path);
    } catch (const CError& e) {
        ShowFileError(*path, e);
        window_.Populate();
        return;
    } catch (const std::exception& e) {
        ShowFileError(*path, FailureReason(e));
        window_.Populate();
        return;
    }
    doc.SetProjectFile(*path);
    doc.SetModified(false);
    window_.Populate();
}
