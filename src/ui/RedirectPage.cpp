// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/RedirectPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <utility>

#include "foundation/Error.h"
#include "foundation/UserMessage.h"
#include "packaging/ReleaseJob.h"
#include "packaging/ReleaseRecipe.h"
#include "packaging/ServerRedirectReport.h"
#include "project/GameInstall.h"
#include "project/GameStock.h"
#include "project/Job.h"
#include "project/McDoc.h"
#include "ui/ArchivePage.h"
#include "ui/DialogWrappers.h"
#include "ui/McDialog.h"
#include "ui/McFolderDialog.h"
#include "ui/UiControls.h"

TMcRedirectPage::TMcRedirectPage(TMcDialog& window, QWidget* parent) : QWidget(parent), window_(window) {
    setObjectName("RedirectTabSheet");
    formatGroup_ =
        new TMcRadioGroup("ArchiveRedirectFormatRadioGroup", "Format",
                          {"By package version: .uz below 100, .uz2 from 100",
                           "Always .uz (Unreal, Unreal Tournament)", "Always .uz2 (UT2003, UT2004)"},
                          this);
    signatureGroup_ = new TMcRadioGroup("ArchiveRedirectSignatureRadioGroup", "Signature of .uz files",
                                        {"1234, as the games' ucc compress writes",
                                         "5678, as the makers' own files (the UT installer needs it)"},
                                        this);
    // The items keep together at the top when the neighbour is taller.
    for (TMcRadioGroup* group : {formatGroup_, signatureGroup_}) {
        group->SetItemIndex(0);
        if (auto* grid = qobject_cast<QGridLayout*>(group->layout())) grid->setRowStretch(group->Count(), 1);
    }

    auto* folderGroup = new QGroupBox("Folder", this);
    folderGroup->setObjectName("ArchiveRedirectFolderGroupBox");
    folderEdit_ = new QLineEdit(folderGroup);
    folderEdit_->setObjectName("ArchiveRedirectFolderEdit");
    folderButton_ = MakeToolButton("ArchiveRedirectFolderBitBtn", "Browse", "Choose the folder", folderGroup);
    folderButton_->setMinimumWidth(64);
    replaceBox_ = new QCheckBox("Replace existing files", folderGroup);
    replaceBox_->setObjectName("ArchiveRedirectReplaceCheckBox");
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folderEdit_, 1);
    folderRow->addWidget(folderButton_);
    auto* folderLayout = new QVBoxLayout(folderGroup);
    folderLayout->addLayout(folderRow);
    folderLayout->addWidget(replaceBox_);

    auto* reportGroup = new QGroupBox("Report", this);
    reportGroup->setObjectName("ArchiveRedirectReportGroupBox");
    report_ = new QPlainTextEdit(reportGroup);
    report_->setTabChangesFocus(true);
    report_->setObjectName("ArchiveRedirectReportMemo");
    report_->setReadOnly(true);
    report_->setFont(FixedFont());
    report_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* reportLayout = new QVBoxLayout(reportGroup);
    reportLayout->addWidget(report_);

    saveButton_ = new QPushButton("Save Redirect", this);
    saveButton_->setObjectName("ArchiveRedirectSaveButton");

    // The source: the project's inputs, or a game server's folder.
    sourceGroup_ = new TMcRadioGroup("ArchiveRedirectSourceRadioGroup", "Source",
                                     {"Project inputs", "Server folder"}, this);
    sourceGroup_->SetItemIndex(0);
    if (auto* grid = qobject_cast<QGridLayout*>(sourceGroup_->layout())) grid->setRowStretch(2, 1);
    auto* serverGroup = new QGroupBox("Game server", this);
    serverGroup->setObjectName("ArchiveRedirectServerGroupBox");
    serverEdit_ = new QLineEdit(serverGroup);
    serverEdit_->setObjectName("ArchiveRedirectServerFolderEdit");
    serverButton_ = MakeToolButton("ArchiveRedirectServerFolderBitBtn", "Browse",
                                   "Choose the game or server folder", serverGroup);
    serverButton_->setMinimumWidth(64);
    pruneBox_ = new QCheckBox("Remove files of packages that left the server", serverGroup);
    pruneBox_->setObjectName("ArchiveRedirectPruneCheckBox");
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(serverEdit_, 1);
    serverRow->addWidget(serverButton_);
    auto* serverLayout = new QVBoxLayout(serverGroup);
    serverLayout->addLayout(serverRow);
    serverLayout->addWidget(pruneBox_);
    serverLayout->addStretch(1);
    planButton_ = new QPushButton("Show Plan", this);
    planButton_->setObjectName("ArchiveRedirectPlanButton");

    // The source above the format, the server above the signature, in
    // columns of one width.
    auto* groups = new QGridLayout;
    groups->addWidget(sourceGroup_, 0, 0);
    groups->addWidget(serverGroup, 0, 1);
    groups->addWidget(formatGroup_, 1, 0);
    groups->addWidget(signatureGroup_, 1, 1);
    groups->setColumnStretch(0, 1);
    groups->setColumnStretch(1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(planButton_);
    bottom->addWidget(saveButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(folderGroup);
    layout->addWidget(reportGroup, 1);
    layout->addLayout(bottom);

    ConnectSettings();
    // .uz files alone have a signature.
    connect(formatGroup_, &TMcRadioGroup::itemChanged, this, [this](int) { Refresh(); });
    connect(folderButton_, &QToolButton::clicked, this, &TMcRedirectPage::ChooseFolder);
    connect(saveButton_, &QPushButton::clicked, this, &TMcRedirectPage::Save);
    connect(serverButton_, &QToolButton::clicked, this, &TMcRedirectPage::ChooseServerFolder);
    connect(planButton_, &QPushButton::clicked, this, &TMcRedirectPage::ShowPlan);
    // The report is of the project it was written from.
    connect(&window_, &TMcDialog::projectReplaced, report_, &QPlainTextEdit::clear);
}

void TMcRedirectPage::Refresh() {
    ShowSettings();
    // A server folder needs no inputs.
    const bool inputs = ServerSource() || !window_.GetDoc().GetInputs().empty();
    EnableRadioGroup(formatGroup_, inputs);
    EnableRadioGroup(signatureGroup_, inputs && formatGroup_->ItemIndex() != 2);
    EnableEdit(folderEdit_, inputs);
    for (QWidget* control : std::initializer_list<QWidget*>{folderButton_, replaceBox_, saveButton_})
        control->setEnabled(inputs);
    EnableEdit(serverEdit_, ServerSource());
    for (QWidget* control : std::initializer_list<QWidget*>{serverButton_, pruneBox_, planButton_})
        control->setEnabled(ServerSource());
}

SMcRedirectOptions TMcRedirectPage::Options() const {
    SMcRedirectOptions options;
    if (formatGroup_->ItemIndex() == 1) options.format = EUzFormat::Uz;
    if (formatGroup_->ItemIndex() == 2) options.format = EUzFormat::Uz2;
    options.signature = signatureGroup_->ItemIndex() == 1 ? kUzSignatureMakers : kUzSignatureUt;
    options.folder = PathFromQ(folderEdit_->text().trimmed());
    options.replace = replaceBox_->isChecked();
    return options;
}

void TMcRedirectPage::ChooseFolder() {
    std::string start = PathFromQ(folderEdit_->text().trimmed());
    if (start.empty()) start = window_.GetDoc().GetProjectFile().GetDir();
    if (const auto folder = AskFolder("*.uz;*.uz2", start)) folderEdit_->setText(PathToQ(*folder));
}

void TMcRedirectPage::SaveRedirect() {
    CWindowReleaseQueries queries(replaceBox_->isChecked());
    const auto result = MakeWindowRelease(
        window_, EMcReleaseKind::Redirect, queries,
        [this]() -> std::optional<std::string> {
            if (folderEdit_->text().trimmed().isEmpty()) ChooseFolder();
            std::string folder = Options().folder;
            if (folder.empty()) return std::nullopt;
            return folder;
        },
        Options());
    if (!result) return;
    SMcRedirectResult shown = result->redirect;
    shown.error = result->error;
    ShowReport(shown);
    if (result->error && !IsCancelled(result->error)) ShowError(*result->error);
    window_.Populate();
}

void TMcRedirectPage::ShowReport(const SMcRedirectResult& result) {
    QStringList lines;
    if (result.error) {
        lines << (IsCancelled(result.error) ? QString("Cancelled: nothing written")
                                            : "Nothing written: " + PathToQ(UserMessage(*result.error)));
    } else {
        qsizetype width = 0;
        const auto nameOf = [](const SMcRedirectFile& file) {
            return PathToQ(file.output.substr(file.output.rfind('/') + 1));
        };
        for (const SMcRedirectFile& file : result.files) width = std::max(width, nameOf(file).size());
        for (const SMcRedirectFile& file : result.files) {
            if (!file.written) {
                lines << nameOf(file) + ": " + kRedirectNotSmaller + ", not written";
                continue;
            }
            lines << QString("%1  %2 -> %3 bytes (%4)")
                         .arg(nameOf(file), -static_cast<int>(width))
                         .arg(file.inputBytes, 9)
                         .arg(file.outputBytes, 9)
                         .arg(QString::fromStdString(PercentText(file.outputBytes, file.inputBytes)), 5);
        }
        const SMcRedirectTotals totals = RedirectTotals(result);
        if (result.files.empty())
            lines << "No checked input is an Unreal package";
        else
            lines << QString("%1 of %2 packages written, %3 -> %4 bytes")
                         .arg(totals.written)
                         .arg(result.files.size())
                         .arg(totals.inputBytes)
                         .arg(totals.outputBytes);
    }
    report_->setPlainText(lines.join('\n'));
}

// ---- The project's redirect settings ----

void TMcRedirectPage::ShowSettings() {
    const CMcDoc& doc = window_.GetDoc();
    sourceGroup_->SetItemIndex(doc.GetRedirectSource() == 1 ? 1 : 0);
    formatGroup_->SetItemIndex(std::clamp(doc.GetRedirectFormat(), 0, 2));
    signatureGroup_->SetItemIndex(doc.GetRedirectSignature() == 1 ? 1 : 0);
    SetEditText(folderEdit_, PathToQ(doc.GetRedirectFolder()));
    SetEditText(serverEdit_, PathToQ(doc.GetRedirectServerFolder()));
    SetChecked(pruneBox_, doc.GetRedirectPrune());
}

void TMcRedirectPage::ConnectSettings() {
    const auto store = [this](auto&& set) {
        if (window_.IsRefreshing()) return;
        set(window_.GetDoc());
        window_.Populate();
    };
    connect(sourceGroup_, &TMcRadioGroup::itemChanged, this,
            [store](int item) { store([item](CMcDoc& d) { d.SetRedirectSource(item); }); });
    connect(formatGroup_, &TMcRadioGroup::itemChanged, this,
            [store](int item) { store([item](CMcDoc& d) { d.SetRedirectFormat(item); }); });
    connect(signatureGroup_, &TMcRadioGroup::itemChanged, this,
            [store](int item) { store([item](CMcDoc& d) { d.SetRedirectSignature(item); }); });
    connect(folderEdit_, &QLineEdit::textChanged, this, [store](const QString& text) {
        store([&text](CMcDoc& d) { d.SetRedirectFolder(PathFromQ(text)); });
    });
    connect(serverEdit_, &QLineEdit::textChanged, this, [store](const QString& text) {
        store([&text](CMcDoc& d) { d.SetRedirectServerFolder(PathFromQ(text)); });
    });
    connect(pruneBox_, &QCheckBox::toggled, this,
            [store](bool prune) { store([prune](CMcDoc& d) { d.SetRedirectPrune(prune); }); });
}

// ---- A game server's folder as the source ----

bool TMcRedirectPage::ServerSource() const { return sourceGroup_->ItemIndex() == 1; }

SMcServerOptions TMcRedirectPage::ServerOptions(bool dryRun) const {
    SMcServerOptions options;
    options.redirect = Options();
    options.prune = pruneBox_->isChecked();
    options.dryRun = dryRun;
    return options;
}

void TMcRedirectPage::ChooseServerFolder() {
    std::string start = PathFromQ(serverEdit_->text().trimmed());
    if (start.empty()) start = window_.GetDoc().GetProjectFile().GetDir();
    if (const auto folder = AskFolder("*.ini", start)) serverEdit_->setText(PathToQ(*folder));
}

void TMcRedirectPage::Save() {
    if (ServerSource())
        SaveServerRedirect();
    else
        SaveRedirect();
}

std::optional<CServerRedirectRecipe> TMcRedirectPage::ChooseServer(bool dryRun) {
    if (serverEdit_->text().trimmed().isEmpty()) ChooseServerFolder();
    const std::string folder = PathFromQ(serverEdit_->text().trimmed());
    if (folder.empty()) return std::nullopt;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    const auto install = ReadGameInstall(ec ? folder : absolute.lexically_normal().string());
    if (!install) {
        ShowError(CError::File(folder, "No game or server folder (no System folder with a game's ini)"));
        return std::nullopt;
    }
    if (folderEdit_->text().trimmed().isEmpty()) ChooseFolder();
    if (folderEdit_->text().trimmed().isEmpty()) return std::nullopt;
    return std::optional<CServerRedirectRecipe>(
        std::in_place, *install, CStockData::ForExecutable(window_.GetExePath()), ServerOptions(dryRun));
}

void TMcRedirectPage::ShowPlan() {
    RunServerRedirect(true);
}

void TMcRedirectPage::SaveServerRedirect() {
    RunServerRedirect(false);
}

void TMcRedirectPage::RunServerRedirect(bool dryRun) {
    std::optional<CServerRedirectRecipe> recipe = ChooseServer(dryRun);
    if (!recipe) return;
    // The Replace box answers for a file in the folder this program did not write.
    CWindowReleaseQueries queries(replaceBox_->isChecked());
    SMcServerResult result;
    try {
        result = recipe->Run(window_.GetDoc().GetZipNotification(), queries,
                             dryRun ? nullptr : &window_.GetArchiveProgressView());
    } catch (const CError& e) {
        result.error = e;
    } catch (const std::exception& e) {
        result.error = CError::File(ServerOptions(dryRun).redirect.folder, e.what());
    }
    ShowServerReport(recipe->Set(), result, dryRun);
    if (result.error && !IsCancelled(result.error)) ShowError(*result.error);
    if (!dryRun) window_.Populate();
}

void TMcRedirectPage::ShowServerReport(const SMcServerSet& set, const SMcServerResult& result, bool dryRun) {
    SMcServerReportStyle style;
    style.staleHint = "left in place";
    QStringList lines;
    for (const std::string& warning : ServerSetWarnings(set, style)) lines << "Warning: " + PathToQ(warning);
    if (result.error) {
        lines << (IsCancelled(result.error) ? QString("Cancelled")
                                            : "Stopped: " + PathToQ(UserMessage(*result.error)));
    } else {
        for (const std::string& line : ServerStepLines(result, dryRun, style)) lines << PathToQ(line);
        lines << PathToQ(ServerSummaryLine(ServerOptions(dryRun).redirect.folder, result, dryRun, style));
    }
    report_->setPlainText(lines.join('\n'));
}
