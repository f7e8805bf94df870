// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/FilesUnrealPanes.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "foundation/Error.h"
#include "project/McInput.h"
#include "ui/McDialog.h"
#include "ui/UiControls.h"
#include "unreal/UnLevelInfo.h"
#include "unreal/UnUtils.h"

namespace {

QListWidget* MakeTableList(const QString& objectName, TMcFilesPane* pane, TMcDialog& window) {
    auto* list = new QListWidget(pane);
    list->setObjectName(objectName);
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    QObject::connect(list, &QListWidget::currentRowChanged, pane, [&window](int) {
        if (!window.IsRefreshing()) window.Populate();
    });
    return list;
}

// A table's list with the value panels of its chosen line beside it.
QHBoxLayout* TableWithDetails(TMcFilesPane* pane, TMcDialog& window, const QString& prefix,
                              const QStringList& captions, QListWidget*& list,
                              std::vector<TMcPanel*>& panels) {
    auto* row = new QHBoxLayout;
    list = MakeTableList(prefix + "ListBox", pane, window);
    row->addWidget(list, 1);
    auto* details = new QWidget(pane);
    auto* layout = new QVBoxLayout(details);
    layout->setContentsMargins(0, 0, 0, 0);
    panels = AddValuePanels(details, prefix, captions, 1);
    layout->addStretch(1);
    row->addWidget(details, 1);
    return row;
}

// The tables of the package last shown, kept while its size and
// modification time stay, so that moving through a long list does not read
// the package again at every step. Lines are made when first asked for.
struct SPackageTables {
    SMcFileKey key;
    CUnNameTable names;
    CUnImportTable imports;
    CUnExportTable exports;
    std::optional<QStringList> nameLines, importLines, exportLines;
};

// The tables of the package at path; throws when it cannot be read.
SPackageTables& PackageTables(const std::string& path) {
    static std::unique_ptr<SPackageTables> cached;
    const std::optional<SMcFileKey> key = FileKeyOf(path);
    if (!key) throw CError(path, "No such file");
    if (!cached || cached->key != *key) {
        cached.reset();
        CUnUtils package(path);
        cached.reset(new SPackageTables{*key, package.GetNameTable(), package.GetImportTable(),
                                        package.GetExportTable(), {}, {}, {}});
    }
    return *cached;
}

// The lines of a table: the names at the indices in table order, as stored.
template <class Table, class Entry>
const QStringList& ObjectNames(std::optional<QStringList>& lines, const CUnNameTable& names, const Table& table,
                               Entry (Table::*get)(dword_t) const) {
    if (lines) return *lines;
    lines.emplace();
    lines->reserve(static_cast<qsizetype>(table.GetCount()));
    for (dword_t i = 0; i < table.GetCount(); ++i)
        lines->push_back(PackageToQ(names.GetName(static_cast<dword_t>((table.*get)(i).GetObjectName()))));
    return *lines;
}

// Fills the list with the table's lines unless it shows them already.
void ListLines(QListWidget* list, std::optional<SMcFileKey>& listed, const SMcFileKey& key,
               const QStringList& lines) {
    if (listed == key && list->count() == lines.size()) return;
    UpdateLines(list, lines);
    listed = key;
}

// The object name of an import reference (negative); nothing for a
// reference that names no import.
std::optional<std::string> ImportName(const SPackageTables& package, std::int32_t reference) {
    if (reference >= 0) return std::nullopt;
    const dword_t index = static_cast<dword_t>(-(static_cast<std::int64_t>(reference) + 1));
    if (index >= package.imports.GetCount()) return std::nullopt;
    return package.names.GetName(static_cast<dword_t>(package.imports.GetImport(index).GetObjectName()));
}

// The object name of a class reference: an import when negative, an export
// when positive; nothing for 0 or a reference beyond its table.
std::optional<std::string> ClassName(const SPackageTables& package, std::int32_t reference) {
    if (reference < 0) return ImportName(package, reference);
    if (reference == 0 || static_cast<dword_t>(reference) > package.exports.GetCount()) return std::nullopt;
    return package.names.GetName(
        static_cast<dword_t>(package.exports.GetExport(static_cast<dword_t>(reference) - 1).GetObjectName()));
}

void ShowName(TMcPanel* panel, const std::optional<std::string>& name) {
    ShowText(panel, name ? PackageToQ(*name) : QString());
}

}  // namespace

// ---- Package ----

TMcPackagePane::TMcPackagePane(TMcDialog& window) : TMcFilesPane(window, "UnrealPackageTabSheet") {
    auto* layout = PaneLayout(this);
    panels_ = AddValuePanels(
        this, "Package",
        {"Package Version", "Licensee Mode", "Package Flags", "Allow Download", "Client Optional",
         "Server Side Only", "Broken Links", "Unsecure", "Need", "Signature", "GUID", "Name Count",
         "Name Offset", "Export Count", "Export Offset", "Import Count", "Import Offset"},
        2);
    // The values of the first column are short; the GUID of the second is not.
    const int shortWidth = fontMetrics().horizontalAdvance("00000000") + 10;
    for (std::size_t i = 0; i < 9; ++i) panels_[i]->setMaximumWidth(shortWidth);
    layout->addStretch(1);
    Empty();
}

void TMcPackagePane::Empty() {
    EnablePanels(panels_, false);
}

void TMcPackagePane::Refresh(const CMcInput& input) {
    if (!input.GetFileType().GetPaneUnreal()) return Empty();
    try {
        const CUnFile file(input.GetFile().GetPath());
        EnablePanels(panels_, true);
        ShowWord(panels_[0], file.GetVersion());
        ShowWord(panels_[1], file.GetLicenseeMode());
        ShowHex(panels_[2], file.GetPackageFlags());
        ShowBool(panels_[3], file.IsAllowDownload());
        ShowBool(panels_[4], file.IsClientOptional());
        ShowBool(panels_[5], file.IsServerSideOnly());
        ShowBool(panels_[6], file.IsBrokenLinks());
        ShowBool(panels_[7], file.IsUnsecure());
        ShowBool(panels_[8], file.IsNeed());
        ShowHex(panels_[9], file.GetSignature());
        ShowText(panels_[10], PackageToQ(file.GetGuid()));
        const dword_t counts[] = {file.GetNameCount(),    file.GetNameOffset(),  file.GetExportCount(),
                                  file.GetExportOffset(), file.GetImportCount(), file.GetImportOffset()};
        for (std::size_t i = 0; i < std::size(counts); ++i)
            ShowNumber(panels_[11 + i], static_cast<std::int32_t>(counts[i]));
    } catch (...) {
        Empty();
    }
}

// ---- Names ----

TMcNamesPane::TMcNamesPane(TMcDialog& window) : TMcFilesPane(window, "UnrealNamesTabSheet") {
    auto* layout = PaneLayout(this);
    list_ = MakeTableList("NamesListBox", this, window);
    flags_ = new TMcFlagPanels("Names", this);
    layout->addWidget(list_, 1);
    layout->addWidget(flags_);
    Empty();
}

void TMcNamesPane::Empty() {
    listed_.reset();
    EnableListBox(list_, false);
    flags_->Enable(false);
}

void TMcNamesPane::Refresh(const CMcInput& input) {
    if (!input.GetFileType().GetPaneUnreal()) return Empty();
    try {
        SPackageTables& package = PackageTables(input.GetFile().GetPath());
        const CUnNameTable& names = package.names;
        if (names.GetCount() == 0) return Empty();
        if (!package.nameLines) {
            package.nameLines.emplace();
            package.nameLines->reserve(static_cast<qsizetype>(names.GetCount()));
            for (dword_t i = 0; i < names.GetCount(); ++i) package.nameLines->push_back(PackageToQ(names.GetName(i)));
        }
        list_->setEnabled(true);
        flags_->Enable(true);
        ListLines(list_, listed_, package.key, *package.nameLines);
        flags_->Show(names.GetFlags(static_cast<dword_t>(list_->currentRow())));
    } catch (...) {
        Empty();
    }
}

// ---- Exports ----

TMcExportsPane::TMcExportsPane(TMcDialog& window) : TMcFilesPane(window, "UnrealExportsTabSheet") {
    auto* layout = PaneLayout(this);
    layout->addLayout(
        TableWithDetails(this, window, "Exports",
                         {"Class", "Super", "Package", "Serial Size", "Serial Offset"}, list_, panels_),
        1);
    flags_ = new TMcFlagPanels("Exports", this);
    layout->addWidget(flags_);
    Empty();
}

void TMcExportsPane::Empty() {
    listed_.reset();
    EnableListBox(list_, false);
    flags_->Enable(false);
    EnablePanels(panels_, false);
}

void TMcExportsPane::Refresh(const CMcInput& input) {
    if (!input.GetFileType().GetPaneUnreal()) return Empty();
    try {
        SPackageTables& package = PackageTables(input.GetFile().GetPath());
        const CUnExportTable& exports = package.exports;
        if (exports.GetCount() == 0) return Empty();
        list_->setEnabled(true);
        flags_->Enable(true);
        EnablePanels(panels_, true);
        ListLines(list_, listed_, package.key,
                  ObjectNames(package.exportLines, package.names, exports, &CUnExportTable::GetExport));
        const CUnExport entry = exports.GetExport(static_cast<dword_t>(list_->currentRow()));
        flags_->Show(entry.GetFlags());
        ShowName(panels_[0], ClassName(package, entry.GetClass()));
        ShowHex(panels_[1], static_cast<std::uint32_t>(entry.GetSuper()));
        ShowHex(panels_[2], static_cast<std::uint32_t>(entry.GetPackage()));
        ShowNumber(panels_[3], entry.GetSerialSize());
        ShowNumber(panels_[4], entry.GetSerialOffset());
    } catch (...) {
        Empty();
    }
}

// ---- Imports ----

TMcImportsPane::TMcImportsPane(TMcDialog& window) : TMcFilesPane(window, "UnrealImportsTabSheet") {
    auto* layout = PaneLayout(this);
    layout->addLayout(
        TableWithDetails(this, window, "Imports", {"Class Package", "Class Name", "Package"}, list_, panels_),
        1);
    Empty();
}

void TMcImportsPane::Empty() {
    listed_.reset();
    EnableListBox(list_, false);
    EnablePanels(panels_, false);
}

void TMcImportsPane::Refresh(const CMcInput& input) {
    if (!input.GetFileType().GetPaneUnreal()) return Empty();
    try {
        SPackageTables& package = PackageTables(input.GetFile().GetPath());
        const CUnImportTable& imports = package.imports;
        if (imports.GetCount() == 0) return Empty();
        const CUnNameTable& names = package.names;
        list_->setEnabled(true);
        EnablePanels(panels_, true);
        ListLines(list_, listed_, package.key,
                  ObjectNames(package.importLines, names, imports, &CUnImportTable::GetImport));
        const CUnImport entry = imports.GetImport(static_cast<dword_t>(list_->currentRow()));
        ShowText(panels_[0], PackageToQ(names.GetName(static_cast<dword_t>(entry.GetClassPackage()))));
        ShowText(panels_[1], PackageToQ(names.GetName(static_cast<dword_t>(entry.GetClassName()))));
        ShowName(panels_[2], ImportName(package, entry.GetPackage()));
    } catch (...) {
        Empty();
    }
}

// ---- Unreal ----

TMcUnrealPane::TMcUnrealPane(TMcDialog& window) : TMcFilesPane(window, "FilesUnrealTabSheet") {
    auto* layout = PaneLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName("UnrealPageControl");
    pages_->addTab(new TMcPackagePane(window), "Package");
    pages_->addTab(new TMcNamesPane(window), "Names");
    pages_->addTab(new TMcExportsPane(window), "Exports");
    pages_->addTab(new TMcImportsPane(window), "Imports");
    layout->addWidget(pages_);
    connect(pages_, &QTabWidget::currentChanged, this, [this](int) {
        if (!window_.IsRefreshing()) window_.Populate();
    });
}

void TMcUnrealPane::SelectFirstPage() {
    pages_->setCurrentIndex(0);
}

void TMcUnrealPane::Refresh(const CMcInput& input) {
    if (auto* pane = qobject_cast<TMcFilesPane*>(pages_->currentWidget())) pane->Refresh(input);
}

// ---- Level ----

TMcLevelPane::TMcLevelPane(TMcDialog& window) : TMcFilesPane(window, "FilesLevelTabSheet") {
    auto* layout = PaneLayout(this);
    panels_ = AddValuePanels(this, "Level", {"Author", "Title", "Ideal Players"}, 1);
    auto* label = new QLabel("Enter Text", this);
    enterText_ = new QPlainTextEdit(this);
    enterText_->setObjectName("LevelEnterTextMemo");
    enterText_->setReadOnly(true);
    label->setBuddy(enterText_);
    layout->addWidget(label);
    layout->addWidget(enterText_, 1);
    Empty();
}

void TMcLevelPane::Empty() {
    EnablePanels(panels_, false);
    SetMemoText(enterText_, QString());
}

void TMcLevelPane::Refresh(const CMcInput& input) {
    if (!input.GetFileType().GetPaneLevel()) return Empty();
    try {
        CUnUtils package(input.GetFile().GetPath());
        const CUnLevelInfo level(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                                 package.GetImportTable());
        EnablePanels(panels_, true);
        ShowText(panels_[0], PackageToQ(level.GetAuthor()));
        ShowText(panels_[1], PackageToQ(level.GetTitle()));
        ShowText(panels_[2], PackageToQ(level.GetIdealPlayers()));
        SetMemoText(enterText_, PackageToQ(level.GetEnterText()));
    } catch (...) {
        Empty();
    }
}
