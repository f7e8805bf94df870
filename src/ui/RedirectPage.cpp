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
#include <optional>

#include "packaging/ReleaseRecipe.h"
#include "project/McDoc.h"
#include "ui/ArchivePage.h"
#include "ui/McDialog.h"
#include "ui/McDialogs.h"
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

    auto* groups = new QHBoxLayout;
    groups->addWidget(formatGroup_, 1);
    groups->addWidget(signatureGroup_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(saveButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(folderGroup);
    layout->addWidget(reportGroup, 1);
    layout->addLayout(bottom);

    // .uz files alone have a signature.
    connect(formatGroup_, &TMcRadioGroup::itemChanged, this, [this](int) { Refresh(); });
    connect(folderButton_, &QToolButton::clicked, this, &TMcRedirectPage::ChooseFolder);
    connect(saveButton_, &QPushButton::clicked, this, &TMcRedirectPage::SaveRedirect);
    // The report is of the project it was written from.
    connect(&window_, &TMcDialog::projectReplaced, report_, &QPlainTextEdit::clear);
}

void TMcRedirectPage::Refresh() {
    const bool inputs = !window_.GetDoc().GetInputs().empty();
    EnableRadioGroup(formatGroup_, inputs);
    EnableRadioGroup(signatureGroup_, inputs && formatGroup_->ItemIndex() != 2);
    EnableEdit(folderEdit_, inputs);
    for (QWidget* control : std::initializer_list<QWidget*>{folderButton_, replaceBox_, saveButton_})
        control->setEnabled(inputs);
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
    if (result->error && *result->error != kReleaseCancelled) ShowError(PathToQ(*result->error));
    window_.Populate();
}

void TMcRedirectPage::ShowReport(const SMcRedirectResult& result) {
    QStringList lines;
    if (result.error) {
        lines << (*result.error == kReleaseCancelled ? QString("Cancelled: nothing written")
                                                     : "Nothing written: " + PathToQ(*result.error));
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
