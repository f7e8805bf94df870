// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/FilesDependenciesPane.h"

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>
#include <optional>

#include "foundation/Error.h"
#include "packaging/ReleaseCheckOptions.h"
#include "project/McDoc.h"
#include "project/ReleaseCheck.h"
#include "ui/McDialog.h"
#include "ui/UiControls.h"

namespace {

// The colour a state or a severity is drawn in: red for what breaks the
// release, dark yellow for what it lacks or ships for nothing.
QColor Colour(bool error, bool warning, const QPalette& palette) {
    if (error) return QColor(0xB0, 0x00, 0x00);
    if (warning) return QColor(0x8A, 0x6D, 0x00);
    return palette.color(QPalette::Text);
}

QLabel* Caption(const QString& objectName, const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

TMcDependenciesPane::TMcDependenciesPane(TMcDialog& window)
    : TMcFilesPane(window, "FilesDependenciesTabSheet") {
    auto* layout = PaneLayout(this);
    imports_ = new QTreeWidget(this);
    imports_->setObjectName("FilesDependenciesListView");
    imports_->setColumnCount(3);
    imports_->setHeaderLabels({"Package", "State", "Found as"});
    imports_->setRootIsDecorated(false);
    imports_->setUniformRowHeights(true);
    imports_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    imports_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    imports_->header()->setStretchLastSection(true);
    findings_ = new QListWidget(this);
    findings_->setObjectName("FilesFindingsListBox");
    findings_->setWordWrap(true);
    layout->addWidget(Caption("FilesDependenciesLabel", "Imported packages", imports_, this));
    layout->addWidget(imports_, 3);
    layout->addWidget(Caption("FilesFindingsLabel", "Release check", findings_, this));
    layout->addWidget(findings_, 1);
}

void TMcDependenciesPane::Refresh(const CMcInput& input) {
    imports_->clear();
    findings_->clear();
    const bool chosen = !input.GetName().empty();
    imports_->setEnabled(chosen);
    findings_->setEnabled(chosen);
    if (!chosen) return;
    const CMcDoc& doc = window_.GetDoc();
    // A file that is no readable package imports nothing; the release check
    // says why when it matters.
    std::vector<SMcImport> imports;
    std::optional<SMcGameKnowledge> games;
    try {
        games = LoadGameKnowledgeFor(window_.GetExePath(), doc);
    } catch (const CError&) {
        games.reset();
    }
    const SMcCheckOptions options = games ? games->CheckOptions() : SMcCheckOptions();
    try {
        if (input.GetFileType().GetAutoSearch() || input.GetFileType().GetPaneUnreal())
            imports = DescribeImports(doc, input, options);
    } catch (const CError&) {
        imports.clear();
    } catch (const std::exception&) {
        imports.clear();
    }
    QList<QTreeWidgetItem*> rows;
    for (const SMcImport& import : imports) {
        auto* row = new QTreeWidgetItem(
            QStringList{ToQ(import.package), ImportStateText(import.state), PathToQ(import.path)});
        const QColor colour = Colour(
            import.state == EMcImportState::Missing,
            import.state == EMcImportState::Found || import.state == EMcImportState::Unchecked, palette());
        for (int column = 0; column < 3; ++column) row->setForeground(column, colour);
        rows.push_back(row);
    }
    imports_->addTopLevelItems(rows);

    std::vector<SMcFinding> findings;
    try {
        findings = FindingsFor(CheckRelease(doc, ReleaseCheckOptions(doc, EMcReleaseKind::Zip, options)),
                               input.GetName());
    } catch (const CError& e) {
        findings_->addItem(PathToQ(e.GetMessage()));
    } catch (const std::exception& e) {
        findings_->addItem(QString::fromLocal8Bit(e.what()));
    }
    for (const SMcFinding& finding : findings) {
        auto* line =
            new QListWidgetItem(QString(SeverityName(finding.severity)) + ": " + PathToQ(finding.text));
        line->setForeground(Colour(finding.severity == EMcSeverity::Error,
                                   finding.severity == EMcSeverity::Warning, palette()));
        findings_->addItem(line);
    }
    if (findings.empty() && findings_->count() == 0) findings_->addItem("Nothing found");
}
