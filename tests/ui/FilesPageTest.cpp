// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>

#include "FilesTestKit.h"
#include "platform/FileStatus.h"
#include "ui/FilesFilePanes.h"
#include "ui/FilesFormat.h"
#include "ui/FilesImagePanes.h"
#include "ui/FilesPane.h"
#include "unreal/UnObjectFlags.h"

using namespace filestest;
using namespace testsupport;

namespace {

// Lets events run until done says so, for ten seconds at most.
void WaitFor(const std::function<bool()>& done) {
    // The condition is tested before each wait, so one that already holds costs no time. 1000
    // rounds of 10 ms make the limit. Running out of time is not reported here, so a caller has to
    // repeat its condition as an expectation afterwards.
    for (int i = 0; i < 1000 && !done(); ++i) QTest::qWait(10);
}

QString Panel(FilesWindow& files, const QString& name) {
    return files.Control<QLabel>(name)->text();
}

// Qt's isEnabled also answers false when a parent widget is disabled, so a false here can come
// from the panel itself or from the whole pane area around it.
bool PanelOn(FilesWindow& files, const QString& name) {
    return files.Control<QLabel>(name)->isEnabled();
}

// The dump's lines as stored (no space for no-break spaces, no joined lines).
QStringList DumpLines(FilesWindow& files) {
    QStringList lines;
    const QTextDocument* document = files.Control<QPlainTextEdit>("HexMemo")->document();
    // An empty QTextDocument still has one block. Without this return an empty dump would come
    // back as one empty line, and the tests that expect an empty list would fail.
    if (document->isEmpty()) return lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) lines << block.text();
    return lines;
}

// A small package: names with flags, two imports and two exports, one of
// whose class is import 0 (reference -1).
std::string TablesPackage(std::uint32_t nameFlags = 0x00070010) {
    PackageBuilder b(69);
    b.SetPackageFlags(0x8011);
    // Added before the others, so that this name is entry 0 of the name table and the Names pane
    // shows its flags when its first line is current.
    b.AddName("Flagged", nameFlags);
    // The builder hands out references, not indexes: imports count downwards from -1, so core is
    // -1 (import 0) and cls is -2 (import 1). A reference of 0 names nothing.
    const std::int32_t core = b.ImportPackage("Core");
    const std::int32_t cls = b.ImportClass("Thing", core);
    // The values are picked to be told apart in the Exports pane: class -1, package -2, and three
    // bytes of data that give a serial size of 3.
    b.Export(ExportSpec::Of(core, "First", "abc").Flags(0x00040008).Package(cls));
    // Class reference 0 covers the case of no class, and super reference 7 points past the two
    // exports, so it can only be shown as a number.
    b.Export(ExportSpec::Of(0, "Second", "defg").Super(7));
    return b.Build();
}

// The files under folder that this process holds open.
std::vector<std::string> OpenFilesUnder(const std::filesystem::path& folder) {
    // The links under /proc/self/fd hold resolved paths, so the folder is resolved as well before
    // the two are compared. The closing slash keeps out a neighbour whose name merely begins the
    // same, such as corpus2 beside corpus.
    const std::string prefix = std::filesystem::canonical(folder).string() + "/";
    std::vector<std::string> open;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        // With an error code, a descriptor whose link can't be read is passed over. The throwing
        // form of read_symlink would end the whole test instead.
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
        if (!error && target.starts_with(prefix)) open.push_back(target);
    }
    return open;
}

}  // namespace

TEST(FilesPage, NoLineChosenDisablesSelectorAndDeleteAndEmptiesEveryPane) {
    FilesWindow files;
    EXPECT_FALSE(files.Control<QToolButton>("FilesAddBitBtn")->isEnabled());  // no file types yet
    files.Doc().AddFileType(AllPanesType());
    files.Doc().SetProjectFile("/maps/Hall.mcp");
    // Adding a file does not choose its line: the current row stays -1, and the checks down to the
    // next choice describe that state.
    files.Add({files.Write("a.unr", TablesPackage())});
    EXPECT_TRUE(files.Control<QToolButton>("FilesAddBitBtn")->isEnabled());
    EXPECT_EQ(Panel(files, "FilesProjectPanel"), "Hall.mcp");
    ASSERT_EQ(files.inputs->count(), 1);
    EXPECT_EQ(files.inputs->currentRow(), -1);
    EXPECT_FALSE(files.panes->isEnabled());
    EXPECT_FALSE(files.Control<QToolButton>("FilesDeleteBitBtn")->isEnabled());
    // With no line chosen the page still returns an input to ask, one whose file type has the File
    // pane switched off. That is why the File panels below are disabled.
    EXPECT_EQ(files.page->GetSelectedInput().GetFileType().GetPaneFile(), false);
    // Each pane is brought to the front while nothing is chosen, so each one has to fill itself
    // from that empty state and not from an earlier file.
    for (const char* pane : {"Package", "Hex", "File"}) files.Show(pane);
    EXPECT_EQ(Panel(files, "PackagePackageVersionPanel"), "");
    EXPECT_TRUE(DumpLines(files).isEmpty());
    EXPECT_FALSE(PanelOn(files, "FileLocalpathPanel"));

    files.Choose(0);
    EXPECT_TRUE(files.panes->isEnabled());
    EXPECT_TRUE(files.Control<QToolButton>("FilesDeleteBitBtn")->isEnabled());
    EXPECT_NE(Panel(files, "FileLocalpathPanel"), "");
}

TEST(FilesPage, TickSetsSelectAndDeleteRemovesTheChosenLine) {
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    const std::string a = files.Write("a.u", TablesPackage()), b = files.Write("b.u", TablesPackage());
    files.Add({a, b});
    // Clears the modified mark first, so that the checks below see only what the two ticks do.
    files.Doc().SetModified(false);
    files.Choose(1);
    // Ticking to the state the input has changes nothing; a new state marks the project.
    files.inputs->item(1)->setCheckState(Qt::Checked);
    EXPECT_FALSE(files.Doc().IsModified());
    files.inputs->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(files.Doc().GetInput(b).GetSelect());
    EXPECT_TRUE(files.Doc().IsModified());
    EXPECT_EQ(files.inputs->item(1)->checkState(), Qt::Unchecked);

    // The delete button acts on the current line, row 1, which is b. It asks nothing first, and a
    // stays behind as the only input.
    files.Control<QToolButton>("FilesDeleteBitBtn")->click();
    EXPECT_TRUE(files.script.questions.empty());
    ASSERT_EQ(files.Doc().GetInputs().size(), 1u);
    EXPECT_EQ(files.Doc().GetInputs()[0].GetName(), a);
    EXPECT_EQ(files.inputs->count(), 1);
}

TEST(FilesPage, DroppedFilesAreAddedExceptDeniedOnesAndPackagesSearched) {
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    // The entry is written in small letters and without an extension, yet it keeps out Denied.u
    // below: neither letter case nor the extension counts in the match.
    files.Doc().AddDeny("denied");
    files.Doc().SetDenySelect("denied", true);
    const std::string kept = files.Write("kept.u", TablesPackage());
    const std::string denied = files.Write("Denied.u", TablesPackage());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(kept)),
                  QUrl::fromLocalFile(QString::fromStdString(denied))});
    files.window->show();
    // A drop is played as Qt delivers it: first the enter event, which the list must accept, then
    // the drop. Both go to the viewport, because a scrolling view receives its drag events there
    // and not on the outer widget.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(files.inputs->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(files.inputs->viewport(), &drop);
    // The drop as a whole is accepted although one of its two files is refused. The refusal shows
    // only in the list of inputs, which holds the other file alone.
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(files.Doc().GetInputs().size(), 1u);
    EXPECT_EQ(files.Doc().GetInputs()[0].GetName(), kept);
    EXPECT_EQ(files.inputs->count(), 1);
}

TEST(FilesPage, AFileAddedUnderAnotherSpellingIsRefusedNamingTheInput) {
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    const std::string real = files.Write("drive_c/a.u", TablesPackage());
    // The link target is relative, so it is resolved from the folder that holds the link. Both
    // c:/a.u and drive_c/a.u then lead to one file, though the two path texts differ and comparing
    // them as strings would not find the duplicate.
    std::filesystem::create_directory_symlink("drive_c", files.dir / "c:");
    files.Add({real});
    files.page->AddDroppedFiles({QString::fromStdString((files.dir / "c:" / "a.u").string())});
    EXPECT_EQ(files.Doc().GetInputs().size(), 1u);
    ASSERT_EQ(files.script.errors.size(), 1u);
    // The message gives both spellings, first the refused path and then the input already there,
    // so the user can see which line of the list is meant.
    EXPECT_EQ(files.script.errors[0].toStdString(),
              (files.dir / "c:" / "a.u").string() + ": the same file as the input " + real);
}

TEST(FilesPage, AMissingInputsLineIsGreyedAndSaysSo) {
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    const std::string a = files.Write("a.u", TablesPackage());
    files.Add({a});
    EXPECT_FALSE(TMcFilesPage::IsMarkedMissing(files.inputs->item(0)));
    std::filesystem::remove(a);
    // The mark is worked out when the window is populated. Removing the file alone changes nothing
    // in the list, and the same call further down takes the mark away once the file is back.
    files.window->Populate();
    QListWidgetItem* line = files.inputs->item(0);
    EXPECT_TRUE(TMcFilesPage::IsMarkedMissing(line));
    EXPECT_EQ(line->text(), QString::fromStdString(a));  // the line still finds its input
    // The expected colour is taken from the list's own palette, so the check holds under whatever
    // theme the tests run with.
    EXPECT_EQ(line->foreground().color(), files.inputs->palette().color(QPalette::Disabled, QPalette::Text));
    files.Choose(0);
    EXPECT_EQ(files.page->GetSelectedInput().GetName(), a);
    files.Write("a.u", TablesPackage());
    files.window->Populate();
    EXPECT_FALSE(TMcFilesPage::IsMarkedMissing(files.inputs->item(0)));
}

TEST(FilesPage, DependenciesPaneListsImportsWithWhereTheyComeFromAndTheFindings) {
    FilesWindow files;
    CMcFileType maps = PaneType("Maps", {EMcPane::Unreal});
    maps.SetRules("Suffix .unr");
    // The map type searches for what its files import, and the suffixes below give the extensions
    // to look for. Found.utx can be located only because .utx is among them.
    maps.SetAutoSearch(true);
    maps.SetSuffixes(".u.utx");
    files.Doc().AddFileType(maps);
    CMcFileType textures = PaneType("Textures", {}, "Textures");
    textures.SetRules("Suffix .utx");
    files.Doc().AddFileType(textures);
    // These two denied names stand for packages that belong to the game. The pane therefore
    // reports Core as the game's own and not as missing, although no such file exists in the
    // scratch folder.
    for (const char* denied : {"core", "engine"}) {
        files.Doc().AddDeny(denied);
        files.Doc().SetDenySelect(denied, true);
    }
    testsupport::PackageBuilder map(128);
    // One import for each origin the pane can report: Core is denied, Walls is an input, Found
    // lies in a search folder only, and Gone is nowhere. The rows are expected in this same order.
    for (const char* name : {"Core", "Walls", "Found", "Gone"}) map.ImportPackage(name);
    const std::string mapPath = files.Write("Maps/DM-A.unr", map.Build());
    const std::string walls = files.Write("Textures/Walls.utx", TexturesPackage({"Brick"}));
    const std::string found = files.Write("Search/Found.utx", TexturesPackage({"Grass"}));
    // The folder is made a search path and ticked, but the file in it is not added as an input.
    // That is the difference between "found, not in the release" and "in the release".
    files.Doc().AddPath((files.dir / "Search").string());
    files.Doc().SetPathSelect((files.dir / "Search").string(), true);
    files.Add({mapPath, walls});
    files.Choose(0);
    files.Show("Dependencies");
    auto* imports = files.Control<QTreeWidget>("FilesDependenciesListView");
    const std::vector<QStringList> expected{
        {"Core", "the game's own", ""},
        {"Walls", "in the release", QString::fromStdString(walls)},
        {"Found", "found, not in the release", QString::fromStdString(found)},
        {"Gone", "missing", ""}};
    // An assertion, not an expectation, because the loop below reads topLevelItem(row) and
    // expected[row] together and needs both to have the same length.
    ASSERT_EQ(imports->topLevelItemCount(), static_cast<int>(expected.size()));
    for (int row = 0; row < imports->topLevelItemCount(); ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(imports->topLevelItem(row)->text(column), expected[row][column])
                << row << " " << column;
    auto* findings = files.Control<QListWidget>("FilesFindingsListBox");
    // Only two of the four imports lead to a finding: the missing one is an error and the one
    // outside the release a warning. The denied import and the one that is an input are in order
    // and add no line.
    ASSERT_EQ(findings->count(), 2);
    EXPECT_EQ(findings->item(0)->text(),
              QString::fromStdString("error: Gone: not found; imported by " + mapPath));
    EXPECT_TRUE(findings->item(1)->text().startsWith("warning: Found: found as "))
        << findings->item(1)->text().toStdString();

    // A texture package imports only the game's own; the map uses it.
    files.Choose(1);
    EXPECT_EQ(imports->topLevelItemCount(), 0);
    ASSERT_EQ(findings->count(), 1);
    // An empty result is written out as a line of its own, so the findings list has a count of 1
    // here and not 0.
    EXPECT_EQ(findings->item(0)->text(), "Nothing found");
}

TEST(FilesPage, PackagePaneShowsTheHeader) {
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    files.Add({files.Write("a.u", TablesPackage())});
    files.Choose(0);
    files.Show("Package");
    // The flags were built as 0x8011, which is 0x8000 + 0x10 + 0x1. Those three bits answer to the
    // three switches that read true, Need, Unsecure and AllowDownload, while ClientOptional, whose
    // bit 0x2 is clear, reads false.
    const std::pair<const char*, const char*> expected[] = {
        {"PackageVersion", "69"},  {"LicenseeMode", "0"},       {"PackageFlags", "00008011"},
        {"AllowDownload", "true"}, {"ClientOptional", "false"}, {"Unsecure", "true"},
        {"Need", "true"},          {"Signature", "9E2A83C1"},   {"NameCount", "7"},
        {"ImportCount", "2"},      {"ExportCount", "2"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(Panel(files, QString("Package%1Panel").arg(name)), value) << name;
    // Only the length is checked: a GUID has 16 bytes, which makes 32 hexadecimal digits without
    // separators.
    EXPECT_EQ(Panel(files, "PackageGUIDPanel").size(), 32);

    // A file that is no package: every panel disabled and empty.
    files.Add({files.Write("b.u", "not a package")});
    files.Choose(1);
    EXPECT_FALSE(PanelOn(files, "PackageSignaturePanel"));
    EXPECT_EQ(Panel(files, "PackageSignaturePanel"), "");
}

TEST(FilesPage, TablePanesShowEntriesFlagsAndReferences) {
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    // The added 0x400 sets bit 10 on top of the default flags, for the check of the mark columns
    // below. The second file, small.u, has a single name and no imports or exports, which makes it
    // the short table that the later steps switch to.
    files.Add({files.Write("a.u", TablesPackage(0x00070010 | 0x400)), files.Write("small.u", [] {
                   PackageBuilder b(69);
                   b.Name("Only");
                   return b.Build();
               }())});
    files.Choose(0);

    files.Show("Names");
    auto* names = files.Control<TMcTableList>("NamesListBox");
    // Row 2 is made current further down, so the table must have at least three lines.
    ASSERT_GT(names->count(), 2);
    EXPECT_EQ(names->Line(0), "Flagged");
    EXPECT_EQ(names->currentRow(), 0);  // no choice becomes the first line
    const CUnObjectFlags flags(0x00070010 | 0x400);
    EXPECT_EQ(Panel(files, "NamesFlags1Panel").toStdString(), flags.GetMarks(1));
    EXPECT_EQ(Panel(files, "NamesFlags2Panel").toStdString(), flags.GetMarks(2));
    EXPECT_EQ(Panel(files, "NamesLegend1Label"), CUnObjectFlags::kLegend1);
    // Bit 10 stands under "Hn" and "Eo": the ninth and tenth codes.
    EXPECT_EQ(Panel(files, "NamesFlags1Panel").mid(8 * 3, 6), " *  * ");

    names->setCurrentRow(2);
    files.window->Populate();
    EXPECT_EQ(names->currentRow(), 2);  // the choice survives a refresh
    // A shorter table moves the choice to its last line.
    files.Choose(1);
    EXPECT_EQ(names->count(), 1);
    EXPECT_EQ(names->currentRow(), 0);
    files.Choose(0);

    files.Show("Exports");
    auto* exports = files.Control<TMcTableList>("ExportsListBox");
    ASSERT_EQ(exports->count(), 2);
    EXPECT_EQ(exports->Line(0), "First");
    EXPECT_EQ(Panel(files, "ExportsClassPanel"), "Core");  // reference -1: import 0
    // The package reference -2 appears as its 32 bits in hexadecimal, FFFFFFFE, and is not turned
    // into the name Thing. The class reference above is resolved to a name, so the two panels
    // follow different rules.
    EXPECT_EQ(Panel(files, "ExportsPackagePanel"), "FFFFFFFE");
    EXPECT_EQ(Panel(files, "ExportsSerialSizePanel"), "3");
    EXPECT_EQ(Panel(files, "ExportsFlags2Panel").toStdString(), CUnObjectFlags(0x00040008).GetMarks(2));
    exports->setCurrentRow(1);
    EXPECT_EQ(Panel(files, "ExportsClassPanel"), "");  // reference 0 names no entry
    // The panel is empty but enabled: the export exists and simply has no class. A disabled panel,
    // as in the Imports check at the end, means that there is no entry to describe.
    EXPECT_TRUE(PanelOn(files, "ExportsClassPanel"));
    EXPECT_EQ(Panel(files, "ExportsSuperPanel"), "00000007");

    files.Show("Imports");
    auto* imports = files.Control<TMcTableList>("ImportsListBox");
    ASSERT_EQ(imports->count(), 2);
    EXPECT_EQ(imports->Line(1), "Thing");
    imports->setCurrentRow(1);
    EXPECT_EQ(Panel(files, "ImportsClassPackagePanel"), "Core");
    EXPECT_EQ(Panel(files, "ImportsClassNamePanel"), "Class");
    // Here the package reference is resolved: Thing was imported with reference -1 as its package,
    // and that is import 0, Core.
    EXPECT_EQ(Panel(files, "ImportsPackagePanel"), "Core");
    imports->setCurrentRow(0);
    EXPECT_EQ(Panel(files, "ImportsPackagePanel"), "");  // package 0 names no import

    // The small package has no imports: the list and panels are emptied.
    files.Choose(1);
    EXPECT_EQ(imports->count(), 0);
    EXPECT_FALSE(imports->isEnabled());
    EXPECT_FALSE(PanelOn(files, "ImportsClassNamePanel"));
}

TEST(FilesPage, HexPaneDumpsPagesAndKeepsThePageForEqualSizes) {
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    // 1024 bytes are exactly two pages of 512. The two odd bytes sit at offsets 512 and 513, so
    // they open page 1 and show that the slider moves by whole pages.
    std::string kilo(1024, 'A');
    kilo[512] = '\x0A';
    kilo[513] = '\xE9';
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty += static_cast<char>(0x30 + i);
    files.Add({files.Write("kilo1", kilo), files.Write("kilo2", std::string(1024, 'B')),
               files.Write("twenty", twenty)});
    files.Choose(0);
    files.Show("Hex");
    auto* track = files.Control<QSlider>("HexTrackBar");
    // The maximum is the size divided by the page: 1024 / 512 = 2. Page 2 therefore starts right
    // at the end of the file and has no lines, as the check after setValue(2) shows.
    EXPECT_EQ(track->maximum(), 2);
    EXPECT_EQ(track->pageStep(), 128);
    // A page of 512 bytes at 16 bytes a line gives 32 lines.
    EXPECT_EQ(DumpLines(files).size(), 32);
    track->setValue(1);
    QStringList lines = DumpLines(files);
    ASSERT_EQ(lines.size(), 32);
    EXPECT_EQ(lines[0],
              "00000200 : 0A E9 41 41 41 41 41 41 41 41 41 41 41 41 41 41  - .\u00E9AAAAAAAAAAAAAA");
    // The width adds up from 8 digits of offset, 3 characters for the colon, 16 times 3 for the
    // bytes, 3 for the dash and 16 characters of text: 8 + 3 + 48 + 3 + 16 = 78.
    EXPECT_EQ(lines[0].size(), 78);
    track->setValue(2);
    EXPECT_TRUE(DumpLines(files).isEmpty());

    // A file of the same size keeps the page; another size starts at 0.
    track->setValue(1);
    files.Choose(1);
    EXPECT_EQ(track->value(), 1);
    EXPECT_TRUE(DumpLines(files)[0].startsWith("00000200 : 42 42"));
    files.Choose(2);
    EXPECT_EQ(track->value(), 0);
    // 20 bytes divided by 512 give 0, so the slider has page 0 alone.
    EXPECT_EQ(track->maximum(), 0);
    // The second line has only four bytes, 40 to 43. The places without a byte are filled with
    // "--" to keep the columns aligned, while the text part simply ends after @ABC.
    EXPECT_EQ(DumpLines(files),
              QStringList({"00000000 : 30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F  - "
                           "0123456789:;<=>?",
                           "00000010 : 40 41 42 43 -- -- -- -- -- -- -- -- -- -- -- --  - @ABC"}));
}

TEST(FilesPage, HexLinesKeepEveryByteOnItsLine) {
    std::vector<std::uint8_t> bytes(256);
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    const QStringList lines = HexDumpLines(0, bytes);
    ASSERT_EQ(lines.size(), 16);
    for (const QString& line : lines) EXPECT_EQ(line.size(), 78);
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    // The length is passed explicitly because the first byte is 0; a string built from the pointer
    // alone would end there and be empty.
    files.Add({files.Write("all", std::string(reinterpret_cast<const char*>(bytes.data()), 256))});
    files.Choose(0);
    files.Show("Hex");
    EXPECT_EQ(DumpLines(files), lines);  // no byte (0x85, 0xA0 ...) breaks or changes a line
}

TEST(FilesPage, ShotPaneStepsThroughScreenshotsAndClampsTheNumber) {
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    // The numbers come back as the red value of each picture's first pixel, so that value tells
    // which screenshot is on show.
    files.Add({files.Write("three.unr", MapWithShots({10, 20, 30})),
               files.Write("one.unr", MapWithShots({40})), files.Write("none.unr", MapWithShots({}))});
    files.Choose(0);
    files.Show("Shot");
    auto* previous = files.Control<QToolButton>("ShotPreviousBitBtn");
    auto* next = files.Control<QToolButton>("ShotNextBitBtn");
    auto* save = files.Control<QToolButton>("ShotSaveBitBtn");
    auto* image = files.Control<TMcImageBox>("ShotScrollBox");
    // The pane is found by its type, because the screenshot number is asked of the pane itself and
    // not read from one of its controls.
    auto* shot = files.window->findChild<TMcShotPane*>();
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(image->GetImage().size(), QSize(2, 2));
    EXPECT_EQ(qRed(image->GetImage().pixel(0, 0)), 10);
    next->click();
    next->click();
    // Numbers count from 0, so two steps from the first of three screenshots reach number 2, the
    // last one, and the next button switches off there.
    EXPECT_EQ(shot->GetShotNumber(), 2);
    EXPECT_EQ(qRed(image->GetImage().pixel(0, 0)), 30);
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());

    files.Choose(1);  // one screenshot: clamped to 0
    EXPECT_EQ(shot->GetShotNumber(), 0);
    EXPECT_EQ(qRed(image->GetImage().pixel(0, 0)), 40);
    files.Choose(0);
    // Moves to number 1 first, so that the 0 expected after the file without screenshots is a real
    // reset and not merely the number left from before.
    next->click();
    files.Choose(2);  // none: the empty state
    EXPECT_EQ(shot->GetShotNumber(), 0);
    EXPECT_TRUE(image->GetImage().isNull());
    EXPECT_FALSE(save->isEnabled());

    files.Show("Level");
    files.Choose(0);
    EXPECT_EQ(Panel(files, "LevelAuthorPanel"), "Ann");
    EXPECT_EQ(Panel(files, "LevelIdealPlayersPanel"), "2 - 4");
    EXPECT_EQ(files.Control<QPlainTextEdit>("LevelEnterTextMemo")->toPlainText(), "Welcome");
}

TEST(FilesPage, TexturesPaneListsAndDecodesTheChosenTexture) {
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    files.Add(
        {files.Write("t.utx", TexturesPackage({"Wall", "Floor"})), files.Write("map.unr", MapWithShots({}))});
    files.Choose(0);
    files.Show("Textures");
    auto* list = files.Control<QComboBox>("TexturesComboBox");
    auto* image = files.Control<TMcImageBox>("TexturesScrollBox");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentText(), "Wall");
    EXPECT_EQ(image->GetImage().size(), QSize(2, 2));
    list->setCurrentIndex(1);
    EXPECT_EQ(list->currentText(), "Floor");
    EXPECT_TRUE(files.Control<QToolButton>("TexturesSaveBitBtn")->isEnabled());
    // No textures: the list is disabled and keeps its lines.
    files.Choose(1);
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(list->count(), 2);
    EXPECT_TRUE(image->GetImage().isNull());
}

TEST(FilesPage, ShownPictureIsSavedByExtension) {
    TestApp();
    TempDir dir;
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    WriteFile(dir / "keep.png", "old");
    // Each case pairs a file name with the first bytes expected in it. The extension decides
    // regardless of letter case: .bmp and .ICO both get bitmap data, which begins with BM, and
    // .jpg gets JPEG data, which begins with FF D8. A .png is not among the offered kinds, so the
    // file already there keeps its old content.
    const std::pair<const char*, const char*> cases[] = {
        {"a.bmp", "BM"}, {"b.ICO", "BM"}, {"c.jpg", "\xFF\xD8"}, {"keep.png", "old"}};
    for (const auto& [name, magic] : cases) {
        // A fresh script for each case, so that no answer carries over from the round before.
        CDialogScript script;
        script.answers.askSaveFile = [&](const std::string& mask, const std::string& proposed) {
            EXPECT_EQ(mask, "*.jpg;*.bmp;*.ico");
            EXPECT_EQ(proposed, "Untitled");
            return std::optional<std::string>((dir / name).string());
        };
        SaveShownPicture(image);
        EXPECT_EQ(ReadFile(dir / name).substr(0, std::string(magic).size()), magic) << name;
    }
}

TEST(FilesPage, FilePaneShowsDetailsAndChecksums) {
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    // Both types take the test files, but the one added first wins, as the detected type "All"
    // below shows. Plain comes into play only when All is deleted.
    files.Doc().AddFileType(PaneType("Plain", {EMcPane::Hexdump}));
    files.Add({files.Write("empty", ""), files.Write("digits", "123456789")});
    files.Choose(0);
    files.Show("File");
    // With no bytes read both sums stay at their starting result, which is 0 for CRC-32 and 1 for
    // Adler-32.
    EXPECT_EQ(Panel(files, "FileCRC32ZipPanel"), "00000000");
    EXPECT_EQ(Panel(files, "FileCRC32AdlerPanel"), "00000001");
    EXPECT_EQ(Panel(files, "FileAttributesPanel"), "- - F W R - ");
    EXPECT_EQ(Panel(files, "FileTargetPathPanel"), "Maps");
    EXPECT_EQ(Panel(files, "FileDetectedTypePanel"), "All");
    EXPECT_EQ(Panel(files, "FileFilesizePanel"), "0");
    // The time itself changes from run to run, so only the length of its text can be compared.
    EXPECT_EQ(Panel(files, "FileCreationtimePanel").size(), 24);
    files.Choose(1);
    // CBF43926 is the usual check value of CRC-32 for the text 123456789. The Adler-32 below can
    // be followed by hand: its low half is 1 plus the sum of the nine characters, 1 + 477 = 478,
    // or 01DE.
    EXPECT_EQ(Panel(files, "FileCRC32ZipPanel"), "CBF43926");
    EXPECT_EQ(Panel(files, "FileCRC32AdlerPanel"), "091E01DE");

    // A type without the File pane: all nine panels empty and disabled.
    files.Doc().DeleteFileType("All");
    files.Add({(files.dir / "digits").string()});
    files.Choose(0);
    EXPECT_EQ(files.page->GetSelectedInput().GetFileType().GetName(), "Plain");
    for (QLabel* panel : files.Control<QWidget>("FilesFileTabSheet")->findChildren<TMcPanel*>()) {
        EXPECT_FALSE(panel->isEnabled()) << panel->objectName().toStdString();
        EXPECT_EQ(panel->text(), "") << panel->objectName().toStdString();
    }
}

TEST(FilesPage, ImagesAreCentredByTheRule) {
    TestApp();
    TMcImageBox box("Box", nullptr);
    box.resize(203, 101);
    box.show();
    QImage image(64, 51, QImage::Format_RGB32);
    image.fill(Qt::blue);
    box.SetImage(image);
    // The viewport is measured, not the box, because a frame or scroll bars can make the visible
    // area smaller than the 203 by 101 given above.
    const QSize area = box.viewport()->size();
    // Both halves are whole-number divisions made separately: half of 64 is 32 and half of 51 is
    // 25, not 25.5. Halving the difference of the two sizes in one step could come out one pixel
    // apart.
    EXPECT_EQ(box.ImagePosition(), QPoint(area.width() / 2 - 32, area.height() / 2 - 25));
    QImage large(400, 300, QImage::Format_RGB32);
    large.fill(Qt::green);
    box.SetImage(large);
    // Measured again, since a picture larger than the box can bring up scroll bars that take room
    // from the viewport. The expected position is negative here: the picture begins to the left of
    // and above the visible area.
    const QSize scrolled = box.viewport()->size();
    EXPECT_EQ(box.ImagePosition(), QPoint(scrolled.width() / 2 - 200, scrolled.height() / 2 - 150));
    box.SetImage(QImage());
    EXPECT_TRUE(box.GetImage().isNull());
}

TEST(FilesPage, PicturePaneLoadsPictureFilesByExtension) {
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    const std::string jpeg = (files.dir / "p.JPEG").string(), bmp = (files.dir / "p.bmp").string();
    // The format is named explicitly, so the content does not depend on how the image writer reads
    // the extension. The capital letters in .JPEG then test only the pane's own choice by
    // extension.
    image.save(QString::fromStdString(jpeg), "jpg");
    image.save(QString::fromStdString(bmp), "bmp");
    files.Add({jpeg, bmp, files.Write("p.txt", "text")});
    files.Show("Picture");
    auto* box = files.Control<TMcImageBox>("PictureScrollBox");
    for (int row : {0, 1}) {
        files.Choose(row);
        EXPECT_EQ(box->GetImage().size(), QSize(5, 4)) << row;
    }
    files.Choose(2);
    EXPECT_TRUE(box->GetImage().isNull());
    files.Show("Text");
    EXPECT_EQ(files.Control<QPlainTextEdit>("TextMemo")->toPlainText(), "text");
}

TEST(FilesPage, EveryPaneReadsEveryCorpusFileWithoutLeavingItOpen) {
    MODCRATE_REQUIRE_CORPUS(corpus);
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    std::vector<std::string> paths;
    for (const auto& path : CorpusFiles()) paths.push_back(path.string());
    files.Add(paths);
    // One line for each path, in step with the list; the loop below uses the row as an index into
    // paths for its messages.
    ASSERT_EQ(files.inputs->count(), static_cast<int>(paths.size()));
    for (const char* pane : {"Package", "Names", "Exports", "Imports", "Level", "Hex", "Shot", "Textures",
                             "Picture", "Text", "File"}) {
        // The panes form the outer loop, so each pane stays in front while the choice runs through
        // the files and has to replace the content of one file with that of the next.
        files.Show(pane);
        for (int row = 0; row < files.inputs->count(); ++row)
            EXPECT_NO_THROW(files.Choose(row)) << pane << " " << paths[row];
    }
    // A redirect file's package may stay decoded in a temporary file of
    // its own; the user's files are all closed again.
    EXPECT_EQ(OpenFilesUnder(corpus), std::vector<std::string>{});
}

TEST(FilesPage, TextureThatCannotBeDecodedLeavesTheListOpen) {
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    // The two textures have the same single pixel and differ in their format byte alone: the one
    // with format 1 can't be decoded, the one with format 5 can. The broken one comes first, so it
    // is met as soon as the file is chosen.
    TexturePackage package(128);
    package.Texture([](PropertyList& p) { p.Byte("Format", 1); }, Mipmap(128, std::string(4, '\x40'), 1, 1),
                    "Broken");
    package.Texture([](PropertyList& p) { p.Byte("Format", 5); }, Mipmap(128, std::string(4, '\x40'), 1, 1),
                    "Good");
    files.Add({files.Write("t.utx", package.b.Build())});
    files.Choose(0);
    files.Show("Textures");
    auto* list = files.Control<QComboBox>("TexturesComboBox");
    auto* save = files.Control<QToolButton>("TexturesSaveBitBtn");
    EXPECT_EQ(list->currentText(), "Broken");
    // The list must stay enabled after the failure, otherwise the user could not move on to the
    // texture that does decode. Only saving is switched off, as there is no picture to save.
    EXPECT_TRUE(list->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(files.Control<TMcImageBox>("TexturesScrollBox")->GetImage().isNull());
    list->setCurrentIndex(1);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(files.Control<TMcImageBox>("TexturesScrollBox")->GetImage().size(), QSize(1, 1));
}

TEST(FilesPage, FileThatIsGoneEmptiesTheHexAndFilePanes) {
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    const std::string path = files.Write("gone", "some bytes");
    files.Add({path});
    files.Choose(0);
    files.Show("Hex");
    EXPECT_EQ(DumpLines(files).size(), 1);
    files.Show("File");
    EXPECT_EQ(Panel(files, "FileFilesizePanel"), "10");
    std::filesystem::remove(path);
    files.window->Populate();
    EXPECT_EQ(Panel(files, "FileFilesizePanel"), "");
    EXPECT_EQ(Panel(files, "FileLocalpathPanel"), "");
    // The Hex pane was filled while the file still existed. Coming back to it must read the file
    // anew, otherwise the old dump line would still be there.
    files.Show("Hex");
    EXPECT_TRUE(DumpLines(files).isEmpty());
}

// Offsets past 4 GiB keep all their digits; a byte with no glyph of its own
// shows as '.'.
TEST(FilesPage, HexLinesPastFourGiBAndBytesWithoutGlyphs) {
    // There are 17 bytes, one more than a line holds, so that the last one, J, falls on a second
    // line. The bytes 7F, 81, 9D and AD are the four that turn into dots after the A, and the line
    // feed is the fifth dot; A0 stays a no-break space.
    const std::vector<std::uint8_t> bytes = {'A', 0x7F, 0x81, 0x9D, 0xAD, 0xE9, 0xA0, 0x0A, 'B',
                                             'C', 'D',  'E',  'F',  'G',  'H',  'I',  'J'};
    const QStringList lines = HexDumpLines(0xFFFFFFF0ull, bytes);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("FFFFFFF0 : 41 7F 81 9D AD E9 A0 0A ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8(" - A....\xC3\xA9\xC2\xA0.BCDEFGHI")))
        << lines[0].toStdString();
    // 0xFFFFFFF0 + 0x10 = 0x100000000, which needs nine digits. The offset column grows by one
    // here, and is neither cut to eight digits nor started again at zero.
    EXPECT_TRUE(lines[1].startsWith("100000000 : 4A -- ")) << lines[1].toStdString();
}

// The Text pane shows a text in either encoding, and of a large file only
// its start, with a line that says so; it loads a file once, not at every
// refresh.
TEST(FilesPage, TextPaneShowsEncodingsAndTheStartOfLargeFiles) {
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    std::string large;
    // Adds lines until the text is just past the limit, however large that is. The numbering makes
    // it plain in the checks below that the start of the file is shown and not some other part.
    for (int i = 0; large.size() <= kTextPaneLimit; ++i) large += "line " + std::to_string(i) + "\r\n";
    files.Add({files.Write("utf8.txt", "Dvo\xC5\x99\xC3\xA1k\r\n\xE2\x82\xAC\r\n"),
               files.Write("cp1252.txt", "Zo\xEB \x80\n"), files.Write("large.txt", large),
               files.Write("long.txt", "a\n" + std::string(kTextPaneLineLimit + 1, 'x') + "\nb")});
    files.Show("Text");
    auto* memo = files.Control<QPlainTextEdit>("TextMemo");
    files.Choose(0);
    // Each CR LF arrives as a single line break, and the line end that closes the file does not
    // leave an empty line at the bottom.
    EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("Dvo\xC5\x99\xC3\xA1k\n\xE2\x82\xAC"));
    files.Choose(1);
    // EB and 80 do not form valid UTF-8 here, so the bytes are read as Windows-1252, in which they
    // are ë and the euro sign.
    EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("Zo\xC3\xAB \xE2\x82\xAC"));
    files.Choose(2);
    const QString shown = memo->toPlainText();
    EXPECT_LE(static_cast<std::uint64_t>(shown.size()), kTextPaneLimit);
    EXPECT_TRUE(shown.startsWith("line 0\nline 1\n"));
    EXPECT_TRUE(shown.endsWith(QStringLiteral(" of %1 bytes are shown.]").arg(large.size())))
        << shown.right(80).toStdString();
    const QStringList lines = shown.split('\n');
    // The last line is the notice about the cut, so the line before it is the last one taken from
    // the file.
    EXPECT_TRUE(lines[lines.size() - 2].startsWith("line ")) << "whole lines only";

    // The same file is not loaded again; a changed one is.
    memo->moveCursor(QTextCursor::End);
    // The caret serves as a witness: setting the text again would put it back to the start, so an
    // unchanged position after the refresh proves that the text was left alone.
    const int caret = memo->textCursor().position();
    files.window->Populate();
    EXPECT_EQ(memo->textCursor().position(), caret);
    files.Write("large.txt", "short now");
    files.window->Populate();
    EXPECT_EQ(memo->toPlainText(), "short now");

    // A line too long to lay out quickly is cut.
    files.Choose(3);
    // The long line has one character more than the limit. It is cut to the limit and ends in
    // three dots, while the short lines before and after it come through whole.
    EXPECT_EQ(memo->toPlainText(), "a\n" + QString(kTextPaneLineLimit, 'x') + "...\nb");
}

// A large file's checksums are worked out away from the interface, which
// says so meanwhile; the result stays for the file.
TEST(FilesPage, ChecksumsOfLargeFilesComeWithoutBlocking) {
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    // One byte above the size up to which the pane computes on the spot, which is the smallest
    // file that goes the slower way.
    const std::string big = files.Write("big.bin", std::string(TMcFilePane::kInlineChecksumBytes + 1, 'x'));
    files.Add({big, files.Write("small", "123456789")});
    files.Show("File");
    files.Choose(0);
    EXPECT_EQ(Panel(files, "FileCRC32ZipPanel"), "Computing...");
    // The expected values are computed directly from the file, outside the pane, so the check does
    // not depend on the pane's own result.
    const std::optional<SFileChecksums> sums = FileChecksums(big);
    ASSERT_TRUE(sums);
    const QString crc = QString::asprintf("%08X", sums->crc32);
    WaitFor([&] { return Panel(files, "FileCRC32ZipPanel") == crc; });
    EXPECT_EQ(Panel(files, "FileCRC32ZipPanel"), crc);
    EXPECT_EQ(Panel(files, "FileCRC32AdlerPanel"), QString::asprintf("%08X", sums->adler32));
    files.Choose(1);
    // The small file lies under the limit, so its sums are there as soon as it is chosen and no
    // waiting is needed.
    EXPECT_EQ(Panel(files, "FileCRC32ZipPanel"), "CBF43926");
    files.Choose(0);
    // Choosing the same line once more while its sums are still being worked out must not upset
    // the work: the panel goes on saying so, and the right result arrives afterwards.
    files.Choose(0);
    EXPECT_EQ(Panel(files, "FileCRC32ZipPanel"), "Computing...");  // the small file's result replaced it
    WaitFor([&] { return Panel(files, "FileCRC32ZipPanel") == crc; });
    EXPECT_EQ(Panel(files, "FileCRC32ZipPanel"), crc);
}

// The tables of a package are kept while the file stays the same, and read
// again when it changes.
TEST(FilesPage, NamesFollowAChangedPackage) {
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    const std::string path = files.Write("pack.utx", TexturesPackage({"First"}));
    files.Add({path});
    files.Show("Names");
    files.Choose(0);
    auto* names = files.Control<TMcTableList>("NamesListBox");
    ASSERT_GT(names->count(), 0);
    EXPECT_TRUE(names->Lines().contains("First"));
    files.Write("pack.utx", TexturesPackage({"Second", "Third"}));
    // The line stays chosen and only the window is refreshed. The pane has to notice by itself
    // that the file under the same path has changed, and must show the new names without any from
    // the old table.
    files.window->Populate();
    EXPECT_FALSE(names->Lines().contains("First"));
    EXPECT_TRUE(names->Lines().contains("Third"));
}
