// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/FilesUnrealPanes.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QThreadPool>
#include <QVBoxLayout>
#include <exception>
#include <memory>
#include <optional>

#include "foundation/Error.h"
#include "project/McInput.h"
#include "project/McPackageFile.h"
#include "ui/McDialog.h"
#include "ui/UiControls.h"
#include "unreal/UnLevelInfo.h"
#include "unreal/UnUtils.h"

namespace {

TMcTableList* MakeTableList(const QString& objectName, TMcFilesPane* pane, TMcDialog& window) {
    auto* list = new TMcTableList(objectName, pane);
    // The pane is the context object, so the connection ends with it. A row change during a
    // refresh must not start another one, hence the guard.
    QObject::connect(list, &TMcTableList::currentRowChanged, pane, [&window](int) {
        if (!window.IsRefreshing()) window.Populate();
    });
    return list;
}

// A table's list with the value panels of its chosen line beside it.
QHBoxLayout* TableWithDetails(TMcFilesPane* pane, TMcDialog& window, const QString& prefix,
                              const QStringList& captions, TMcTableList*& list,
                              std::vector<TMcPanel*>& panels) {
    // Hands the list and the panels back through the reference parameters, which are the caller's
    // members. The caller must add the returned layout to its own.
    auto* row = new QHBoxLayout;
    list = MakeTableList(prefix + "ListBox", pane, window);
    row->addWidget(list, 1);
    auto* details = new QWidget(pane);
    // Has to exist before AddValuePanels, which appends its grid to the parent's box layout.
    auto* layout = new QVBoxLayout(details);
    layout->setContentsMargins(0, 0, 0, 0);
    panels = AddValuePanels(details, prefix, captions, 1);
    layout->addStretch(1);
    row->addWidget(details, 1);
    return row;
}

// The tables of a package with the lines of its lists.
struct SPackageTables {
    // The state of the file these tables were read from. Line i of each list belongs to entry i of
    // its table, so a chosen row serves directly as a table index.
    SMcFileKey key;
    CUnNameTable names;
    CUnImportTable imports;
    CUnExportTable exports;
    QStringList nameLines, importLines, exportLines;
};

// The lines of a table: the names at the indices in table order, as stored.
template <class Table, class Entry>
QStringList ObjectNames(const CUnNameTable& names, const Table& table, Entry (Table::*get)(dword_t) const) {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(table.GetCount()));
    for (dword_t i = 0; i < table.GetCount(); ++i)
        lines.push_back(PackageToQ(names.GetName(static_cast<dword_t>((table.*get)(i).GetObjectName()))));
    return lines;
}

// Reads the tables and makes the lines (on any thread); throws a CError.
std::shared_ptr<const SPackageTables> ReadTables(const SMcFileKey& key) {
    // Works only on its key and its own objects and touches no widget, which is what allows it to
    // run on a pool thread.
    const CUnUtils package = OpenPackage(key.path);
    auto tables = std::make_shared<SPackageTables>(SPackageTables{
        key, package.GetNameTable(), package.GetImportTable(), package.GetExportTable(), {}, {}, {}});
    tables->nameLines.reserve(static_cast<qsizetype>(tables->names.GetCount()));
    for (dword_t i = 0; i < tables->names.GetCount(); ++i)
        tables->nameLines.push_back(PackageToQ(tables->names.GetName(i)));
    tables->importLines = ObjectNames(tables->names, tables->imports, &CUnImportTable::GetImport);
    tables->exportLines = ObjectNames(tables->names, tables->exports, &CUnExportTable::GetExport);
    return tables;
}

// The tables of the package last shown, kept while its size and
// modification time stay, so that moving through a long list does not read
// the package again at every step. A package of many entries is read on a
// thread of its own; the window is refreshed when it is done.
class CTablesCache {
public:
    // Packages with more table entries than this are read in the background.
    static constexpr std::uint64_t kInlineEntries = 20000;

    // The tables, or nothing while they are being read. Throws a CError
    // when the file cannot be read as a package.
    std::shared_ptr<const SPackageTables> Get(const std::string& path, TMcDialog& window) {
        // The checks go from cheap to costly: tables at hand, a known failure, a reading under
        // way, and only then the file itself. Callers must handle three results: tables, a null
        // pointer while reading, and an exception.
        const std::optional<SMcFileKey> key = FileKeyOf(path);
        if (!key) throw CError(path, "No such file");
        if (tables_ && tables_->key == *key) return tables_;
        // Keeps a package that failed in the background from being read again at every refresh. A
        // new size or time makes another key and so a new try. Failures of the direct reading
        // below are not remembered.
        if (failed_ == key) throw CError(failure_);
        if (loading_ == key) return nullptr;
        std::uint64_t entries = 0;
        {
            // The block ends the header object's life before the tables are read from the same
            // file.
            const CUnFile header(path);
            // The first count is widened so that the sum is formed in 64 bits and cannot wrap.
            entries =
                std::uint64_t{header.GetNameCount()} + header.GetImportCount() + header.GetExportCount();
        }
        // The limit is for the sum: 9000 names, 5000 imports and 6000 exports make exactly 20000
        // and are still read at once.
        if (entries <= kInlineEntries) {
            tables_ = ReadTables(*key);
            return tables_;
        }
        // Set before the work starts, so that refreshes in the meantime return above and do not
        // start a second reading. Choosing another large package overwrites it.
        loading_ = key;
        // The window may be gone when the reading ends; the pointer is then null and the refresh
        // is skipped.
        QPointer<TMcDialog> shown(&window);
        // The worker uses its own copy of the key and only passes the cache pointer on. The
        // members are changed on the window's thread alone, so they need no lock.
        QThreadPool::globalInstance()->start([this, key = *key, shown] {
            std::shared_ptr<const SPackageTables> tables;
            std::string failure;
            // An exception must not leave a pool thread's task, so its text travels to the
            // window's thread and is thrown from Get there.
            try {
                tables = ReadTables(key);
            } catch (const CError& e) {
                failure = e.GetMessage();
            } catch (const std::exception& e) {
                failure = e.what();
            }
            // The application object lives in the main thread, so the queued call runs in that
            // thread's event loop, after the current refresh has returned.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, key, shown, tables, failure] {
                    // Drops an outdated result: if large package A was being read when large
                    // package B was chosen, loading_ holds B and A's tables are ignored.
                    if (loading_ != key) return;
                    loading_.reset();
                    if (tables) {
                        tables_ = tables;
                    } else {
                        failed_ = key;
                        failure_ = failure;
                    }
                    // Comes last, because the refresh calls Get again, which must now find the
                    // tables or the failure rather than a reading under way.
                    if (shown) shown->Populate();
                },
                Qt::QueuedConnection);
        });
        return nullptr;
    }

private:
    // Shared, so that a pane in the middle of a refresh keeps its tables even if the cache
    // replaces them.
    std::shared_ptr<const SPackageTables> tables_;
    // The package whose background result is awaited; empty when there is none.
    std::optional<SMcFileKey> loading_;
    std::optional<SMcFileKey> failed_;
    std::string failure_;
};

std::shared_ptr<const SPackageTables> PackageTables(const std::string& path, TMcDialog& window) {
    // One cache serves the Names, Exports and Imports panes, so switching between them does not
    // read the package again. Being static, it also outlives the windows, and the queued call can
    // rely on its address.
    static CTablesCache cache;
    return cache.Get(path, window);
}

// Fills the list with the table's lines unless it shows them already.
void ListLines(TMcTableList* list, std::optional<SMcFileKey>& listed, const SMcFileKey& key,
               const QStringList& lines) {
    // The key tells whether the lines come from the same file state. When they do, the user's
    // choice is left alone; otherwise SetLines keeps the row number as far as the new table
    // reaches.
    if (listed == key && list->count() == lines.size()) return;
    list->SetLines(lines);
    listed = key;
}

// The object name of an import reference (negative); nothing for a
// reference that names no import.
std::optional<std::string> ImportName(const SPackageTables& package, std::int32_t reference) {
    if (reference >= 0) return std::nullopt;
    // References count down from -1: -1 is import 0 and -5 is import 4. Adding 1 before negating
    // keeps even the lowest 32-bit value in range, as 2147483647.
    const dword_t index = static_cast<dword_t>(-(static_cast<std::int64_t>(reference) + 1));
    if (index >= package.imports.GetCount()) return std::nullopt;
    return std::string(package.names.GetName(static_cast<dword_t>(package.imports.GetImport(index).GetObjectName())));
}

// The object name of a class reference: an import when negative, an export
// when positive; nothing for 0 or a reference beyond its table.
std::optional<std::string> ClassName(const SPackageTables& package, std::int32_t reference) {
    if (reference < 0) return ImportName(package, reference);
    // Positive references count from 1, so with 10 exports 10 is the last valid one and means
    // index 9. Zero must be ruled out before 1 is subtracted.
    if (reference == 0 || static_cast<dword_t>(reference) > package.exports.GetCount()) return std::nullopt;
    return std::string(package.names.GetName(
        static_cast<dword_t>(package.exports.GetExport(static_cast<dword_t>(reference) - 1).GetObjectName())));
}

void ShowName(TMcPanel* panel, const std::optional<std::string>& name) {
    ShowText(panel, name ? PackageToQ(*name) : QString());
}

}  // namespace

// ---- Package ----

TMcPackagePane::TMcPackagePane(TMcDialog& window) : TMcFilesPane(window, "UnrealPackageTabSheet") {
    auto* layout = PaneLayout(this);
    // Refresh addresses the panels by position, so the order of these captions and the indices
    // there must change together.
    panels_ = AddValuePanels(
        this, "Package",
        {"Package Version", "Licensee Mode", "Package Flags", "Allow Download", "Client Optional",
         "Server Side Only", "Broken Links", "Unsecure", "Need", "Signature", "GUID", "Name Count",
         "Name Offset", "Export Count", "Export Offset", "Import Count", "Import Offset"},
        2);
    // The values of the first column are short; the GUID of the second is not.
    const int shortWidth = fontMetrics().horizontalAdvance("00000000") + 10;
    // 17 captions in 2 columns make 9 rows, so panels 0 to 8 are the first column. Another number
    // of captions can move this border.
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
        // Read afresh at every refresh, without the table cache, since only the header is shown.
        const CUnFile file = OpenPackageFile(input.GetFile().GetPath());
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
        // In the order of captions 11 to 16: names, exports, imports, each with count before
        // offset.
        const dword_t counts[] = {file.GetNameCount(),    file.GetNameOffset(),  file.GetExportCount(),
                                  file.GetExportOffset(), file.GetImportCount(), file.GetImportOffset()};
        // The cast turns counts and offsets from 2147483648 up into negative numbers; 0xFFFFFFFF
        // becomes -1.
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
    // Forgotten together with the lines, so that the next package fills the list anew. The choice
    // is lost too: after a background reading the first line is chosen.
    listed_.reset();
    list_->setEnabled(false);
    list_->clear();
    flags_->Enable(false);
}

void TMcNamesPane::Refresh(const CMcInput& input) {
    if (!input.GetFileType().GetPaneUnreal()) return Empty();
    try {
        const auto tables = PackageTables(input.GetFile().GetPath(), window_);
        // A null pointer means the package is still being read; the cache refreshes the window
        // when it is done. An empty table has no row to look up, so it stops here as well.
        if (!tables || tables->names.GetCount() == 0) return Empty();
        const SPackageTables& package = *tables;
        const CUnNameTable& names = package.names;
        list_->setEnabled(true);
        flags_->Enable(true);
        ListLines(list_, listed_, package.key, package.nameLines);
        // Must follow ListLines, which makes sure that a filled list has a chosen row. That row is
        // the index of the name.
        flags_->Show(names.GetFlags(static_cast<dword_t>(list_->currentRow())));
    } catch (...) {
        Empty();
    }
}

// ---- Exports ----

TMcExportsPane::TMcExportsPane(TMcDialog& window) : TMcFilesPane(window, "UnrealExportsTabSheet") {
    auto* layout = PaneLayout(this);
    // Sets list_ and panels_, which Empty uses at the end of the constructor.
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
    list_->setEnabled(false);
    list_->clear();
    flags_->Enable(false);
    EnablePanels(panels_, false);
}

void TMcExportsPane::Refresh(const CMcInput& input) {
    if (!input.GetFileType().GetPaneUnreal()) return Empty();
    try {
        const auto tables = PackageTables(input.GetFile().GetPath(), window_);
        if (!tables || tables->exports.GetCount() == 0) return Empty();
        // The local shared pointer keeps these references valid until the refresh ends.
        const SPackageTables& package = *tables;
        const CUnExportTable& exports = package.exports;
        list_->setEnabled(true);
        flags_->Enable(true);
        EnablePanels(panels_, true);
        ListLines(list_, listed_, package.key, package.exportLines);
        // Read after ListLines, because replacing the lines can move the choice, for instance from
        // row 50 to row 9 when the new package has 10 exports.
        const CUnExport entry = exports.GetExport(static_cast<dword_t>(list_->currentRow()));
        flags_->Show(entry.GetFlags());
        // Only the class is resolved to a name. Super and package are shown as raw references, the
        // cast keeping their bits, so -1 becomes 0xFFFFFFFF.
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
    list_->setEnabled(false);
    list_->clear();
    EnablePanels(panels_, false);
}

void TMcImportsPane::Refresh(const CMcInput& input) {
    if (!input.GetFileType().GetPaneUnreal()) return Empty();
    try {
        const auto tables = PackageTables(input.GetFile().GetPath(), window_);
        // As in the other tables, no entry means no row, and a current row of -1 must not become
        // an index.
        if (!tables || tables->imports.GetCount() == 0) return Empty();
        const SPackageTables& package = *tables;
        const CUnImportTable& imports = package.imports;
        const CUnNameTable& names = package.names;
        list_->setEnabled(true);
        EnablePanels(panels_, true);
        ListLines(list_, listed_, package.key, package.importLines);
        const CUnImport entry = imports.GetImport(static_cast<dword_t>(list_->currentRow()));
        // Class package and class name are direct indices into the name table, unlike the package
        // below, which is a signed reference.
        ShowText(panels_[0], PackageToQ(names.GetName(static_cast<dword_t>(entry.GetClassPackage()))));
        ShowText(panels_[1], PackageToQ(names.GetName(static_cast<dword_t>(entry.GetClassName()))));
        // Only a negative reference names an import here; for 0 or a positive one the panel shows
        // an empty text.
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
    // The order decides which page SelectFirstPage opens, as it goes by index 0.
    pages_->addTab(new TMcPackagePane(window), "Package");
    pages_->addTab(new TMcNamesPane(window), "Names");
    pages_->addTab(new TMcExportsPane(window), "Exports");
    pages_->addTab(new TMcImportsPane(window), "Imports");
    layout->addWidget(pages_);
    // Connected after the pages are added, because adding the first one already changes the
    // current page and would refresh a window still under construction. Later a page change needs
    // the refresh, since hidden pages are not kept up to date.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int) {
        if (!window_.IsRefreshing()) window_.Populate();
    });
}

void TMcUnrealPane::SelectFirstPage() {
    // If another page was open, this raises currentChanged and so refreshes the window, unless a
    // refresh is already running.
    pages_->setCurrentIndex(0);
}

void TMcUnrealPane::Refresh(const CMcInput& input) {
    // Only the visible page reads the input, which spares the work for the other three; they catch
    // up when they are chosen.
    if (auto* pane = qobject_cast<TMcFilesPane*>(pages_->currentWidget())) pane->Refresh(input);
}

// ---- Level ----

TMcLevelPane::TMcLevelPane(TMcDialog& window) : TMcFilesPane(window, "FilesLevelTabSheet") {
    auto* layout = PaneLayout(this);
    panels_ = AddValuePanels(this, "Level", {"Author", "Title", "Ideal Players"}, 1);
    auto* label = new QLabel("Enter Text", this);
    enterText_ = new QPlainTextEdit(this);
    // The memo is read-only and has no use for tabs, so the Tab key moves on to the next control.
    enterText_->setTabChangesFocus(true);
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
        // Opened anew at each refresh, apart from the table cache. The package is declared before
        // the level, so it is destroyed after it.
        CUnUtils package = OpenPackage(input.GetFile().GetPath());
        const CUnLevelInfo level(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                                 package.GetImportTable());
        // Enabled only once the level has been read; a package whose level cannot be read goes
        // straight to the empty state.
        EnablePanels(panels_, true);
        ShowText(panels_[0], PackageToQ(level.GetAuthor()));
        ShowText(panels_[1], PackageToQ(level.GetTitle()));
        ShowText(panels_[2], PackageToQ(level.GetIdealPlayers()));
        SetMemoText(enterText_, PackageToQ(level.GetEnterText()));
    } catch (...) {
        Empty();
    }
}
