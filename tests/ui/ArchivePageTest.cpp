// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <functional>

#include "GeneratedBytes.h"
#include "TestSupport.h"
#include "UiTestKit.h"
#include "packaging/ReleaseJob.h"
#include "project/Job.h"
#include "ui/ArchivePage.h"
#include "ui/ProgressDialogs.h"
#include "ui/UiControls.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

// The controls of the Zip or the GZip page.
struct SPageNames {
    // Index of the page in ArchivePageControl.
    int tab;
    const char* pathGroup;
    const char* compressGroup;
    const char* newButton;
    const char* openButton;
    const char* saveTextButton;
    const char* wizardButton;
    const char* memo;
    const char* saveButton;
    // Getter of the document's text for this page, called as (Doc().*page->text)(), so that one
    // loop can check both pages.
    const std::string& (CMcDoc::*text)() const;
};

// The initializers follow the field order of SPageNames. Most fields are plain strings, so two
// swapped names would compile and only fail when a test looks up the control.
const SPageNames kZip{0,
                      "ArchiveZipPathnamesRadioGroup",
                      "ArchiveZipCompressionRadioGroup",
                      "ArchiveZipCommentNewBitBtn",
                      "ArchiveZipCommentOpenBitBtn",
                      "ArchiveZipCommentSaveBitBtn",
                      "ArchiveZipCommentWizardBitBtn",
                      "ArchiveZipCommentMemo",
                      "ArchiveZipSaveButton",
                      &CMcDoc::GetZipComment};
// The control names follow no common pattern between the pages (Pathnames here, Path there;
// Comment or Readme), so they are spelled out instead of being built from a prefix.
const SPageNames kGZip{1,
                       "ArchiveGZipPathRadioGroup",
                       "ArchiveGZipCompressionRadioGroup",
                       "ArchiveGZipNewReadmeBitBtn",
                       "ArchiveGZipOpenReadmeBitBtn",
                       "ArchiveGZipSaveReadmeBitBtn",
                       "ArchiveGZipCommentWizardBitBtn",
                       "ArchiveGZipReadmeMemo",
                       "ArchiveGZipSaveButton",
                       &CMcDoc::GetGZipComment};

// Gives each test its own temporary folder, a window and scripted dialog answers. A test usually
// adds inputs, shows a page, operates its controls and then compares the document, the recorded
// save requests and the files on disk.
class ArchivePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = MakeWindow((dir / "bin" / "modcrate").string());
        CMcDoc& doc = Doc();
        doc.AddFileType(Type("Maps", ".unr", "Maps", true));
        doc.AddFileType(Type("UT2 maps", ".ut2", "Maps", true));
        doc.AddFileType(Type("Textures", ".utx", "Textures", false));
        // Tests that check the modified mark start from a project that counts as unchanged.
        doc.SetModified(false);
        Find<QTabWidget>(window.get(), "MainPageControl")->setCurrentIndex(2);
        // Stands in for the save dialog: it records what was asked and returns saveAnswer, which
        // has no value until a test sets one, so that a save is cancelled by default.
        script.answers.askSaveFile = [this](const std::string& mask, const std::string& name) {
            asked.emplace_back(mask, name);
            return saveAnswer;
        };
    }

    // Makes a selected type that matches by suffix alone. The target becomes the folder inside the
    // archive, so a ".unr" file of type "Maps" ends up as Maps/DM-Foo.unr.
    static CMcFileType Type(const char* name, const char* suffix, const char* target, bool level) {
        CMcFileType type;
        type.SetName(name);
        type.SetRules(std::string("Suffix ") + suffix);
        type.SetTargetDir(target);
        type.SetPaneLevel(level);
        type.SetSelect(true);
        return type;
    }

    CMcDoc& Doc() { return window->GetDoc(); }
    template <class T>
    T* Control(const char* name) {
        return Find<T>(window.get(), name);
    }
    // Populate is called explicitly because setCurrentIndex signals nothing when the page is
    // already current, and the controls must still show what the test has just put into the
    // document.
    void ShowPage(const SPageNames& page) {
        Control<QTabWidget>("ArchivePageControl")->setCurrentIndex(page.tab);
        window->Populate();
    }

    // Writes a file in the project folder and adds it as an input.
    fs::path AddInput(const std::string& name, const std::string& bytes) {
        const fs::path path = dir / "project" / name;
        WriteFile(path, bytes);
        const std::size_t before = Doc().GetInputs().size();
        Doc().AddInput(path.string());
        // Reports a file that did not become exactly one new input here, with its name, before a
        // later check fails for a less obvious reason.
        EXPECT_EQ(Doc().GetInputs().size(), before + 1) << name;
        window->Populate();
        return path;
    }

    // From the next event loop on, offers the compression progress dialog to
    // action every few milliseconds while it shows, until action returns true.
    void WhileDialogShows(std::function<bool(TMcZipProgressDialog&)> action) {
        // Must be called before the click that starts the job, since that click returns only when
        // the job is over; the timer fires from the event loop running meanwhile. A second call
        // replaces the earlier timer.
        poll_ = std::make_unique<QTimer>();
        QObject::connect(poll_.get(), &QTimer::timeout, [this, action = std::move(action)] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<TMcZipProgressDialog*>(top);
                // An action that returns false is offered the dialog again at the next tick, so it
                // can wait for a condition without blocking the job.
                if (dialog && dialog->isVisible() && action(*dialog)) {
                    poll_->stop();
                    return;
                }
            }
        });
        poll_->start(10);
    }

    // Refreshes the UMOD page as the window would if it showed it.
    void RefreshUmod() {
        const TMcDialog::CGuard guard(*window);
        window->GetArchivePage().GetUmodPage().Refresh();
    }

    // Members are destroyed in reverse order, so the timer goes first, then the window, and the
    // folder with its files last.
    testsupport::TempDir dir;
    CDialogScript script;
    std::unique_ptr<TMcDialog> window;
    std::vector<std::pair<std::string, std::string>> asked;  // the save dialog's mask and name
    // The path the scripted save dialog returns; no value means that the user cancelled.
    std::optional<std::string> saveAnswer;
    // Held by the fixture because the timer has to outlive the call to WhileDialogShows that
    // starts it.
    std::unique_ptr<QTimer> poll_;
};

// The document gets its texts and modes before it has any input, so the first loop shows that the
// pages hide them, and the second that they appear once there is an input.
TEST_F(ArchivePageTest, PagesWithoutInputsAreDisabledAndEmptyAndFillOnceAnInputIsAdded) {
    Doc().SetZipComment("zip comment");
    Doc().SetGZipComment("tar readme");
    Doc().SetZipPathMode(2);
    Doc().SetGZipCompressMode(1);
    for (const SPageNames* page : {&kZip, &kGZip}) {
        SCOPED_TRACE(page->memo);
        ShowPage(*page);
        for (const char* name : {page->newButton, page->openButton, page->saveTextButton, page->wizardButton})
            EXPECT_FALSE(Control<QToolButton>(name)->isEnabled()) << name;
        EXPECT_FALSE(Control<QPushButton>(page->saveButton)->isEnabled());
        EXPECT_FALSE(Control<TMcRadioGroup>(page->pathGroup)->isEnabled());
        EXPECT_FALSE(Control<TMcRadioGroup>(page->compressGroup)->isEnabled());
        // The document's Zip path mode is 2 at this point, yet the group shows item 0 as long as
        // there are no inputs.
        EXPECT_EQ(Control<TMcRadioGroup>(page->pathGroup)->ItemIndex(), 0);
        auto* memo = Control<QPlainTextEdit>(page->memo);
        EXPECT_FALSE(memo->isEnabled());
        EXPECT_TRUE(memo->toPlainText().isEmpty());
    }
    // Emptying the memo for display must not store the empty text in the document.
    EXPECT_EQ(Doc().GetZipComment(), "zip comment");

    AddInput("DM-Foo.unr", "map");
    // Each page had just one of its two modes set above: Zip has path mode 2 and GZip compression
    // 1. The zeros are the modes left alone.
    const struct {
        const SPageNames* page;
        const char* text;
        int pathMode;
        int compressMode;
    } cases[] = {{&kZip, "zip comment", 2, 0}, {&kGZip, "tar readme", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page->memo);
        ShowPage(*c.page);
        for (const char* name :
             {c.page->newButton, c.page->openButton, c.page->saveTextButton, c.page->wizardButton})
            EXPECT_TRUE(Control<QToolButton>(name)->isEnabled()) << name;
        EXPECT_TRUE(Control<QPushButton>(c.page->saveButton)->isEnabled());
        EXPECT_EQ(Control<TMcRadioGroup>(c.page->pathGroup)->ItemIndex(), c.pathMode);
        EXPECT_EQ(Control<TMcRadioGroup>(c.page->compressGroup)->ItemIndex(), c.compressMode);
        EXPECT_EQ(Control<QPlainTextEdit>(c.page->memo)->toPlainText(), c.text);
    }
}

// Follows one text from the memo into the document and back to empty, together with the two
// buttons that make sense only while there is a text.
TEST_F(ArchivePageTest, TypingATextMarksTheProjectAndNewEmptiesIt) {
    AddInput("DM-Foo.unr", "map");
    for (const SPageNames* page : {&kZip, &kGZip}) {
        SCOPED_TRACE(page->memo);
        ShowPage(*page);
        // Adding the input or editing the previous page may have set the mark, so it is cleared
        // for the check after the first insertion.
        Doc().SetModified(false);
        auto* memo = Control<QPlainTextEdit>(page->memo);
        auto* newButton = Control<QToolButton>(page->newButton);
        auto* saveText = Control<QToolButton>(page->saveTextButton);
        // The page has an input here, so it is the empty text alone that keeps New and Save
        // disabled.
        EXPECT_FALSE(newButton->isEnabled());
        EXPECT_FALSE(saveText->isEnabled());
        memo->insertPlainText("Line 1\nLine 2");
        EXPECT_TRUE(Doc().IsModified());
        EXPECT_EQ((Doc().*page->text)(), "Line 1\nLine 2");
        EXPECT_TRUE(newButton->isEnabled());
        EXPECT_TRUE(saveText->isEnabled());
        // Any character is kept (as UTF-8) and typing goes on where it was.
        memo->insertPlainText(QString::fromUtf8("\u20ac"));
        memo->insertPlainText("!");
        // The euro sign U+20AC is stored as the three bytes E2 82 AC. The last escape ends before
        // the exclamation mark, which is no hexadecimal digit.
        EXPECT_EQ((Doc().*page->text)(), "Line 1\nLine 2\xE2\x82\xAC!");
        // Both sides count UTF-16 units: 6 + 1 + 6 for the lines and 2 for the euro sign and the
        // exclamation mark make 15. Refilling the memo after each change would throw the cursor
        // back to the start.
        EXPECT_EQ(memo->textCursor().position(), memo->toPlainText().size());
        newButton->click();
        EXPECT_EQ((Doc().*page->text)(), "");
        EXPECT_TRUE(memo->toPlainText().isEmpty());
        EXPECT_FALSE(newButton->isEnabled());
        EXPECT_FALSE(saveText->isEnabled());
        // Tab moves on, as in every other field, and types nothing.
        QTest::keyClick(memo, Qt::Key_Tab);
        EXPECT_TRUE(memo->toPlainText().isEmpty());
    }
}

// The digit that ends each control name is the item's index, and the document is expected to store
// that same number.
TEST_F(ArchivePageTest, RadioGroupsStoreTheirItem) {
    // Without an input the radio groups are disabled and a click would do nothing.
    AddInput("DM-Foo.unr", "map");
    const struct {
        const SPageNames* page;
        const char* item;
        int (CMcDoc::*get)() const;
        int value;
    } cases[] = {
        {&kZip, "ArchiveZipPathnamesRadioGroup2", &CMcDoc::GetZipPathMode, 2},
        {&kZip, "ArchiveZipCompressionRadioGroup1", &CMcDoc::GetZipCompressMode, 1},
        {&kGZip, "ArchiveGZipPathRadioGroup1", &CMcDoc::GetGZipPathMode, 1},
        {&kGZip, "ArchiveGZipCompressionRadioGroup1", &CMcDoc::GetGZipCompressMode, 1},
    };
    for (const auto& c : cases) {
        ShowPage(*c.page);
        // Cleared for each case, so every click has to set the mark itself.
        Doc().SetModified(false);
        Control<QRadioButton>(c.item)->click();
        EXPECT_EQ((Doc().*c.get)(), c.value) << c.item;
        EXPECT_TRUE(Doc().IsModified()) << c.item;
    }
}

// Runs the wizard twice on each page, first with an empty template and then with one holding a
// placeholder, to tell "nothing to insert" from "replace the text".
TEST_F(ArchivePageTest, WizardFillsTheTextFromTheTemplateAndAnEmptyTemplateChangesNothing) {
    AddInput("DM-Foo.unr", "map");
    for (const SPageNames* page : {&kZip, &kGZip}) {
        SCOPED_TRACE(page->memo);
        ShowPage(*page);
        auto* memo = Control<QPlainTextEdit>(page->memo);
        memo->setPlainText("kept");
        Doc().SetReadmeText("");
        // Filling the memo has marked the project; clearing the mark lets the check below show
        // that the click itself changed nothing.
        Doc().SetModified(false);
        Control<QToolButton>(page->wizardButton)->click();
        EXPECT_EQ((Doc().*page->text)(), "kept");
        EXPECT_FALSE(Doc().IsModified());

        // The placeholder takes the readme name, so "Made by <!--?Author-->" becomes "Made by Jo"
        // and the line break stays. The old text "kept" is replaced, not extended.
        Doc().SetReadmeText("Made by <!--?Author-->\nEnjoy");
        Doc().SetReadmeName("Jo");
        Control<QToolButton>(page->wizardButton)->click();
        EXPECT_EQ((Doc().*page->text)(), "Made by Jo\nEnjoy");
        EXPECT_EQ(memo->toPlainText(), "Made by Jo\nEnjoy");
    }
}

// Takes a text file through both directions: CR LF line ends become plain line feeds in the
// document, and saving writes CR LF again.
TEST_F(ArchivePageTest, TextsLoadFromAndSaveToTextFiles) {
    AddInput("DM-Foo.unr", "map");
    const fs::path loaded = dir / "in.txt";
    // The file ends with a line break, which is dropped on loading: the text becomes
    // "first\nsecond" without an empty third line.
    WriteFile(loaded, "first\r\nsecond\r\n");
    const fs::path saved = dir / "out.txt";
    std::optional<std::string> openAnswer;
    // Captures openAnswer by reference, so the test can change the dialog's answer between clicks.
    // Without a value the dialog counts as cancelled.
    script.answers.askOpenFile = [&](const std::string& mask) {
        EXPECT_EQ(mask, "*.txt");
        return openAnswer;
    };
    for (const SPageNames* page : {&kZip, &kGZip}) {
        SCOPED_TRACE(page->memo);
        ShowPage(*page);
        Control<QPlainTextEdit>(page->memo)->setPlainText("before");

        // No file picked: the text stays (and is stored again).
        openAnswer.reset();
        Control<QToolButton>(page->openButton)->click();
        EXPECT_EQ((Doc().*page->text)(), "before");

        openAnswer = loaded.string();
        Control<QToolButton>(page->openButton)->click();
        EXPECT_EQ((Doc().*page->text)(), "first\nsecond");
        EXPECT_EQ(Control<QPlainTextEdit>(page->memo)->toPlainText(), "first\nsecond");

        saveAnswer = saved.string();
        Control<QToolButton>(page->saveTextButton)->click();
        // An assertion rather than an expectation, because back() on an empty vector is undefined.
        ASSERT_FALSE(asked.empty());
        // A text is offered as "Untitled" even though the project has a map; only the archive
        // buttons suggest the map's name.
        EXPECT_EQ(asked.back(), std::make_pair(std::string("*.txt"), std::string("Untitled")));
        // The final line break, missing from the stored text, is written again, so the bytes equal
        // those of the loaded file. The second page overwrites the file saved by the first.
        EXPECT_EQ(ReadFile(saved), "first\r\nsecond\r\n");
    }
}

// Each save is cancelled, as saveAnswer has no value, so the cases check just what the dialog is
// asked for.
TEST_F(ArchivePageTest, SaveButtonsOfferTheirMaskAndTheMapsName) {
    // The texture comes first on purpose: the suggested name must be taken from the map and not
    // from the first input.
    AddInput("Grass.utx", "textures");
    AddInput("DM-Foo.unr", "map");
    // On the GZip page the mask depends on the compression item: item 0 asks for "*.tar.gz" and
    // item 1 for a plain "*.tar".
    const struct {
        const SPageNames* page;
        const char* compressItem;
        const char* mask;
    } cases[] = {
        {&kZip, "ArchiveZipCompressionRadioGroup2", "*.zip"},
        {&kGZip, "ArchiveGZipCompressionRadioGroup0", "*.tar.gz"},
        {&kGZip, "ArchiveGZipCompressionRadioGroup1", "*.tar"},
    };
    for (const auto& c : cases) {
        ShowPage(*c.page);
        Control<QRadioButton>(c.compressItem)->click();
        asked.clear();
        Control<QPushButton>(c.page->saveButton)->click();
        ASSERT_EQ(asked.size(), 1u) << c.mask;
        EXPECT_EQ(asked[0], std::make_pair(std::string(c.mask), std::string("DM-Foo")));
    }
    // A cancelled dialog starts nothing.
    EXPECT_TRUE(Doc().GetArchiveFile().IsEmpty());

    // A compression setting no item shows offers no dialog.
    Doc().SetGZipCompressMode(5);
    ShowPage(kGZip);
    asked.clear();
    // With mode 5 the click ends before the dialog, so asked stays empty.
    Control<QPushButton>(kGZip.saveButton)->click();
    EXPECT_TRUE(asked.empty());
}

// A missing input is a problem the user has to accept before a name is asked for. The test takes
// the query through Cancel on all three pages, through OK on one, and then through a release
// without problems.
TEST_F(ArchivePageTest, ReleaseWithProblemsAsksBeforeTheSaveDialog) {
    // Neither suffix belongs to a type of the fixture, so both types are added for the two inputs
    // to be accepted.
    Doc().AddFileType(Type("Music", ".ogg", "Music", false));
    Doc().AddFileType(Type("Help", ".txt", "Help", false));
    AddInput("Readme.txt", "read me");
    const fs::path music = AddInput("Song.ogg", "music");
    // Deleted after it was added, so the project still lists a file that the release cannot find.
    fs::remove(music);
    const std::vector<std::string> problems{music.string() + ": No such file; left out"};
    // The query's default, Cancel, writes nothing and asks for no name.
    script.writeReleaseAnswer = false;
    for (const SPageNames* page : {&kZip, &kGZip}) {
        ShowPage(*page);
        asked.clear();
        script.releaseProblems.clear();
        Control<QPushButton>(page->saveButton)->click();
        // The outer list has one entry for each query and the inner one the lines of that query:
        // exactly one query with one problem is expected.
        EXPECT_EQ(script.releaseProblems, std::vector<std::vector<std::string>>{problems});
        EXPECT_TRUE(asked.empty());
    }
    script.releaseProblems.clear();
    window->GetArchivePage().GetUmodPage().SaveUmod();
    EXPECT_EQ(script.releaseProblems.size(), 1u);
    EXPECT_TRUE(asked.empty());
    // OK goes on to the save dialog.
    script.writeReleaseAnswer = true;
    ShowPage(kZip);
    Control<QPushButton>(kZip.saveButton)->click();
    // asked was still empty after the cancelled queries, so the single entry comes from this
    // click. The save dialog itself is then cancelled and nothing is written.
    EXPECT_EQ(asked.size(), 1u);
    // A release without errors asks nothing.
    Doc().RemoveInput(music.string());
    script.releaseProblems.clear();
    asked.clear();
    Control<QPushButton>(kZip.saveButton)->click();
    EXPECT_TRUE(script.releaseProblems.empty());
    EXPECT_EQ(asked.size(), 1u);
}

// Checks the mask first on separate documents and then through the page's own button.
TEST_F(ArchivePageTest, UmodMaskFollowsTypeMapAndArchiving) {
    // Type 0 follows the map: ".ut2" in either case gives ut2mod, and ".unr" or no map gives umod.
    // Type 1 forces umod, 2 forces ut2mod, and 7, which is out of range, gives umod. Archive 0
    // appends ".zip", 1 ".gz" and 2 nothing, while 3 gives no mask at all. So type 0, archive 0
    // and "DM-Foo.UT2" make "*.ut2mod.zip".
    const struct {
        int type;
        int archive;
        const char* map;
        std::optional<std::string> mask;
    } cases[] = {
        {0, 1, "DM-Foo.ut2", "*.ut2mod.gz"},  {0, 1, "DM-Foo.unr", "*.umod.gz"},
        {0, 0, "DM-Foo.UT2", "*.ut2mod.zip"}, {0, 2, "", "*.umod"},
        {1, 2, "DM-Foo.ut2", "*.umod"},       {2, 0, "DM-Foo.unr", "*.ut2mod.zip"},
        {7, 1, "DM-Foo.ut2", "*.umod.gz"},    {0, 3, "DM-Foo.unr", std::nullopt},
    };
    for (const auto& c : cases) {
        CMcDoc doc;
        // The type takes its suffix from the map's own name, so each map is accepted, also the one
        // in capitals. The temporary path behind c_str() lives until the whole statement ends,
        // after Type has copied the text.
        doc.AddFileType(Type("Maps", c.map[0] ? fs::path(c.map).extension().c_str() : ".unr", "Maps", true));
        // An empty map name stands for a project without inputs.
        if (c.map[0]) {
            const fs::path map = dir / c.map;
            WriteFile(map, "map");
            doc.AddInput(map.string());
            ASSERT_EQ(doc.GetInputs().size(), 1u) << c.map;
        }
        doc.SetUmodType(c.type);
        doc.SetUmodArchive(c.archive);
        EXPECT_EQ(ReleaseSaveMask(doc, EMcReleaseKind::Umod), c.mask) << c.type << " " << c.archive << " " << c.map;
    }

    // The page's button asks with that mask and the map's name, or not at all.
    AddInput("DM-Foo.ut2", "map");
    Doc().SetUmodArchive(1);
    window->GetArchivePage().GetUmodPage().SaveUmod();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(std::string("*.ut2mod.gz"), std::string("DM-Foo")));
    Doc().SetUmodArchive(3);
    window->GetArchivePage().GetUmodPage().SaveUmod();
    // asked is not cleared in between, so a count that is still 1 means that the second call did
    // not open the dialog.
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(ArchivePageTest, UmodPageIsHiddenAndDisabled) {
    auto* pages = Control<QTabWidget>("ArchivePageControl");
    // The count includes the hidden page: a hidden tab keeps its place in the widget, so the
    // indexes of the other pages do not move.
    ASSERT_EQ(pages->count(), 4);
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(Control<QWidget>("UmodTabSheet"))));
    EXPECT_FALSE(Control<QWidget>("UmodTabSheet")->isEnabled());
    EXPECT_EQ(pages->currentIndex(), 0);
}

// The page is hidden and disabled, so the test refreshes it by hand and sets the texts of its
// fields directly.
TEST_F(ArchivePageTest, UmodRefreshFillsDefaultsAndVersionsAsFourDigits) {
    auto* product = Control<QLineEdit>("ArchiveUmodProductEdit");
    auto* version = Control<QLineEdit>("ArchiveUmodVersionMaskEdit");
    auto* ut = Control<QLineEdit>("ArchiveUmodUtVersionMaskEdit");
    RefreshUmod();
    // isEnabledTo looks at the field as if the sheet were enabled. Plain isEnabled would be false
    // in any case, because the sheet itself is disabled.
    EXPECT_FALSE(product->isEnabledTo(window.get()->findChild<QWidget*>("UmodTabSheet")));
    EXPECT_TRUE(product->text().isEmpty());

    AddInput("DM-Foo.unr", "map");
    Doc().SetUmodUtVer(436);
    // Cleared so that the check after the refresh shows that filling in the defaults does not
    // count as an edit.
    Doc().SetModified(false);
    RefreshUmod();
    EXPECT_EQ(product->text(), "DM-Foo");
    // Numbers are padded to four digits: the default product version 100 shows as "0100" and 436
    // as "0436".
    EXPECT_EQ(version->text(), "0100");
    EXPECT_EQ(ut->text(), "0436");
    EXPECT_EQ(Control<QLineEdit>("ArchiveUmodSetWinTitleEdit")->text(), "DM-Foo - Setup");
    EXPECT_EQ(Control<TMcRadioGroup>("ArchiveUmodTypeRadioGroup")->ItemIndex(), 0);
    EXPECT_FALSE(Doc().IsModified());

    // Typing zeros stores 0 at once, but 0 does not survive a refresh: the default 100 goes back
    // into both the document and the field.
    version->setText("0000");
    EXPECT_EQ(Doc().GetUmodProductVer(), 0);
    EXPECT_TRUE(Doc().IsModified());
    RefreshUmod();
    EXPECT_EQ(Doc().GetUmodProductVer(), 100);
    EXPECT_EQ(version->text(), "0100");

    ut->setText("0012");
    EXPECT_EQ(Doc().GetUmodUtVer(), 12);
    product->setText("My Map");
    EXPECT_EQ(Doc().GetUmodProductName(), "My Map");
    // A click needs the page enabled, which the window never does.
    Control<QWidget>("UmodTabSheet")->setEnabled(true);
    Control<QRadioButton>("ArchiveUmodArchiveRadioGroup2")->click();
    EXPECT_EQ(Doc().GetUmodArchive(), 2);
    Control<QWidget>("UmodTabSheet")->setEnabled(false);

    // Without inputs the texts empty, the numbers only grey.
    Doc().RemoveInput((dir / "project" / "DM-Foo.unr").string());
    // The two kinds of field differ here: the product name is emptied, while the version keeps the
    // "0012" typed above and is only disabled.
    RefreshUmod();
    EXPECT_TRUE(product->text().isEmpty());
    EXPECT_EQ(ut->text(), "0012");
    EXPECT_FALSE(ut->isEnabledTo(window.get()->findChild<QWidget*>("UmodTabSheet")));
}

// Leading zeros must not make the number octal, where "0009" would be invalid and "0012" would be
// 10. A text with anything but digits gives 0 as a whole, so "12a" is not read as 12.
TEST(ArchiveMaskedNumber, DropsLeadingZerosAndReadsDecimal) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"0000", 0}, {"0100", 100}, {"0012", 12}, {"0009", 9}, {"", 0}, {"12a", 0}, {"2003", 2003}};
    for (const auto& c : cases) EXPECT_EQ(MaskedNumber(c.text), c.value) << c.text;
}

// ---- Releases written from the window ----

testsupport::CommandResult RunTool(const std::string& command, const fs::path& archive) {
    // The command goes to the shell unquoted so that it can carry options, as in "unzip -t"; only
    // the archive's path is quoted.
    return testsupport::RunCommand(command + " " + testsupport::ShellQuote(archive.string()) + " 2>&1");
}

// Files in the folder whose names start with a dot (the jobs' temporary files).
std::vector<std::string> HiddenFiles(const fs::path& folder) {
    // Looks at the folder itself, not below it. The iterator throws when the folder is missing, so
    // the callers create it beforehand.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("."))
            names.push_back(entry.path().filename().string());
    return names;
}

// Writes real archives through the buttons and lets outside tools read them, so the formats are
// not judged by the code that writes them.
TEST_F(ArchivePageTest, SaveButtonsWriteArchivesTheToolsAccept) {
    AddInput("DM-Foo.unr", testsupport::TextBytes(20000));
    AddInput("Grass.utx", testsupport::NoiseBytes(5000));
    Doc().SetZipComment("A comment");
    Doc().SetGZipComment("A readme");
    const fs::path out = dir / "out";
    fs::create_directories(out);
    // Makes the Zip case replace an existing file, whose old content unzip would reject.
    WriteFile(out / "DM-Foo.zip", "an older archive");

    const struct {
        const SPageNames* page;
        const char* compressItem;
        const char* name;
        const char* tool;
    } cases[] = {
        {&kZip, "ArchiveZipCompressionRadioGroup0", "DM-Foo.zip", "unzip -t"},
        {&kGZip, "ArchiveGZipCompressionRadioGroup0", "DM-Foo.tar.gz", "bsdtar -tf"},
        {&kGZip, "ArchiveGZipCompressionRadioGroup1", "DM-Foo.tar", "bsdtar -tf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShowPage(*c.page);
        Control<QRadioButton>(c.compressItem)->click();
        saveAnswer = (out / c.name).string();
        Control<QPushButton>(c.page->saveButton)->click();
        EXPECT_TRUE(script.errors.empty()) << (script.errors.empty() ? "" : script.errors[0].toStdString());
        // After a successful write the document remembers the archive's path.
        EXPECT_EQ(Doc().GetArchiveFile().GetPath(), *saveAnswer);
        const auto result = RunTool(c.tool, out / c.name);
        EXPECT_EQ(result.exitCode, 0) << result.out;
        // The inputs lie side by side in the project folder; the Maps and Textures folders in the
        // listing come from the target folders of their types.
        EXPECT_NE(result.out.find("Maps/DM-Foo.unr"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("Textures/Grass.utx"), std::string::npos) << result.out;
    }

    // The hidden UMOD page's button writes its package the same way.
    Doc().SetUmodArchive(0);
    saveAnswer = (out / "DM-Foo.umod.zip").string();
    window->GetArchivePage().GetUmodPage().SaveUmod();
    EXPECT_TRUE(script.errors.empty());
    const auto result = RunTool("unzip -l", out / "DM-Foo.umod.zip");
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_NE(result.out.find("DM-Foo.umod"), std::string::npos) << result.out;
    // Checked once at the end, so it covers the temporary files of all four writes.
    EXPECT_TRUE(HiddenFiles(out).empty());
}

TEST_F(ArchivePageTest, CancelDuringALargeWriteKeepsTheOldArchive) {
    // On one thread, so that on a machine of many cores the write outlasts
    // the dialog's first look.
    struct SOneThread {
        std::optional<std::string> before;
        // Pins the writer to one thread and restores the setting in the destructor, which also
        // runs when a failed assertion leaves the test early.
        SOneThread() {
            // The value is copied before setenv, which may invalidate the pointer that getenv
            // returned. No value in before means that the variable was unset, and it is then unset
            // again rather than left empty.
            if (const char* value = std::getenv("MODCRATE_THREADS")) before = value;
            setenv("MODCRATE_THREADS", "1", 1);
        }
        ~SOneThread() {
            if (before)
                setenv("MODCRATE_THREADS", before->c_str(), 1);
            else
                unsetenv("MODCRATE_THREADS");
        }
    } oneThread;
    AddInput("DM-Foo.unr", testsupport::TextBytes(1000));
    // 48u << 20 is 50331648 bytes, enough for the write to still be running when the timer finds
    // the dialog.
    AddInput("Huge.utx", testsupport::NoiseBytes(48u << 20));
    const fs::path out = dir / "out";
    const std::string old = "the previous release";
    WriteFile(out / "DM-Foo.zip", old);
    saveAnswer = (out / "DM-Foo.zip").string();

    // Presses the progress dialog's Cancel once the job has written part of the archive.
    bool sawTemporary = false;
    bool pressed = false;
    WhileDialogShows([&](TMcZipProgressDialog& dialog) {
        // Waits until more than 1u << 20, or 1048576, bytes are done, so that Cancel interrupts a
        // job that has already written something. Returning false keeps the timer running.
        if (Doc().GetZipNotification().GetTotalBytesDone() <= (1u << 20)) return false;
        // Looked up before the click, as a cancelled job removes its temporary file.
        sawTemporary = !HiddenFiles(out).empty();
        Find<QPushButton>(&dialog, "CancelButton")->click();
        pressed = true;
        return true;
    });
    ShowPage(kZip);
    // Returns only when the job has ended; the lambda above runs in the meantime.
    Control<QPushButton>(kZip.saveButton)->click();

    // If the job finished before Cancel could be pressed, the checks below would say nothing about
    // cancelling, so the test stops here.
    ASSERT_TRUE(pressed);

    EXPECT_TRUE(sawTemporary);
    // Cancelling is the user's choice and must not bring up an error message.
    EXPECT_TRUE(script.errors.empty());
    // The archive is built in a hidden file beside the target, so the previous release is still
    // there byte for byte.
    EXPECT_EQ(ReadFile(out / "DM-Foo.zip"), old);
    EXPECT_TRUE(HiddenFiles(out).empty());
}

// Takes file-system rights away from this thread and the threads it starts,
// so that a folder without write permission refuses even the root user.
class CUnprivileged {
public:
    // Only root needs this, since permission bits already bind an ordinary user; for any other
    // user both the constructor and the destructor do nothing.
    CUnprivileged() : uid_(geteuid()) {
        // On Linux the file-system user id belongs to the calling thread and is inherited by the
        // threads it starts. Changing it from 0 also drops the capabilities that let root ignore
        // permission bits.
        if (uid_ == 0) setfsuid(65534);
    }
    ~CUnprivileged() {
        if (uid_ == 0) setfsuid(0);
    }
    CUnprivileged(const CUnprivileged&) = delete;
    CUnprivileged& operator=(const CUnprivileged&) = delete;

private:
    // The user at construction, kept so that the destructor restores the id exactly when the
    // constructor changed it.
    uid_t uid_;
};

// Everyone may read the project and its map DM-Foo.unr; nobody may write
// the output folder out, which is made when missing.
void LockOutputFolder(const fs::path& dir, const fs::path& out) {
    fs::create_directories(out);
    // Only the user id is switched, so a root run may still match the files by group. That is why
    // group and others both get the right to read and enter the folders.
    for (const fs::path& folder : {dir, dir / "project"})
        fs::permissions(folder, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec |
                                    fs::perms::group_read | fs::perms::group_exec);
    // The map must already exist, as permissions throws on a missing file; callers add it as an
    // input first.
    fs::permissions(dir / "project" / "DM-Foo.unr", fs::perms::owner_read | fs::perms::owner_write |
                                                        fs::perms::group_read | fs::perms::others_read);
    // The owner loses the write right as well, which is what stops a run by an ordinary user.
    // TempDir gives it back before it removes the folder.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
}

// The job cannot create its file in the locked folder, so the failure has to reach the user as one
// message and leave the older archive alone.
TEST_F(ArchivePageTest, UnwritableFolderShowsTheErrorAndKeepsTheOldArchive) {
    AddInput("DM-Foo.unr", testsupport::TextBytes(1000));
    const fs::path out = dir / "out";
    const std::string old = "the previous release";
    // Written before the folder is locked; afterwards the test could not create it either when it
    // runs as an ordinary user.
    WriteFile(out / "DM-Foo.tar.gz", old);
    LockOutputFolder(dir.Path(), out);
    saveAnswer = (out / "DM-Foo.tar.gz").string();
    ShowPage(kGZip);
    {
        // The block limits the lost rights to the click, including any threads the job starts, so
        // the checks below run with the usual ones.
        const CUnprivileged unprivileged;
        Control<QPushButton>(kGZip.saveButton)->click();
    }
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_TRUE(script.errors[0].startsWith(PathToQ(*saveAnswer))) << script.errors[0].toStdString();
    EXPECT_EQ(ReadFile(out / "DM-Foo.tar.gz"), old);
    EXPECT_TRUE(HiddenFiles(out).empty());
}

// The message box names the archive whole, though " : " is what joins the
// parts of an error's message.
TEST_F(ArchivePageTest, AFailedReleaseNamesAnOutputHoldingTheSeparatorWhole) {
    AddInput("DM-Foo.unr", testsupport::TextBytes(1000));
    const fs::path out = dir / "out";
    LockOutputFolder(dir.Path(), out);
    // The names hold " : " themselves, so cutting the message at the first separator would leave
    // only the part up to "a".
    const struct {
        const SPageNames* page;
        const char* name;
    } cases[] = {{&kZip, "a : b.zip"}, {&kGZip, "a : b.tar.gz"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages pile up in the script, so they are cleared for the count of one to hold in each
        // case.
        script.errors.clear();
        saveAnswer = (out / c.name).string();
        ShowPage(*c.page);
        {
            const CUnprivileged unprivileged;
            Control<QPushButton>(c.page->saveButton)->click();
        }
        ASSERT_EQ(script.errors.size(), 1u);
        // The whole message is compared: the full path, a colon and a line break, then the reason,
        // as in ".../a : b.zip:\nPermission denied".
        EXPECT_EQ(script.errors[0].toStdString(), *saveAnswer + ":\nPermission denied");
        EXPECT_FALSE(fs::exists(out / c.name));
    }
}

// The refusals of the command line: a message box naming the file and the
// reason, and the file as it was.
TEST_F(ArchivePageTest, AnOutputTheReleaseMustNotReplaceIsRefusedWithAMessage) {
    // Without a type for ".zip" the archive could not become an input of the project.
    Doc().AddFileType(Type("Archives", ".zip", "Help", false));
    const fs::path input = AddInput("Old.zip", "an input");
    AddInput("DM-Foo.unr", "map");
    // The project file is named like a tar archive so that it can be picked as an output of the
    // GZip page.
    const fs::path project = dir / "project" / "Foo.tar";
    WriteFile(project, "the project");
    Doc().SetProjectFile(project.string());
    fs::create_directories(dir / "folder.zip");
    // One case for each refusal: an output that is also an input, one that is the project file,
    // and one that is an existing folder.
    const struct {
        const SPageNames* page;
        fs::path output;
        const char* reason;
    } cases[] = {
        {&kZip, input, "This is an input of the project"},
        {&kGZip, project, "This is the project file"},
        {&kZip, dir / "folder.zip", "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output.string());
        script.errors.clear();
        ShowPage(*c.page);
        // Chooses the compression that fits the output's suffix: item 0 for the Zip cases and item
        // 1, plain tar, for "Foo.tar".
        Control<QRadioButton>(c.page == &kZip ? "ArchiveZipCompressionRadioGroup0"
                                              : "ArchiveGZipCompressionRadioGroup1")
            ->click();
        saveAnswer = c.output.string();
        Control<QPushButton>(c.page->saveButton)->click();
        ASSERT_EQ(script.errors.size(), 1u);
        EXPECT_TRUE(script.errors[0].startsWith(PathToQ(c.output.string()))) << script.errors[0].toStdString();
        EXPECT_TRUE(script.errors[0].contains(c.reason)) << script.errors[0].toStdString();
    }
    EXPECT_EQ(ReadFile(input), "an input");
    EXPECT_EQ(ReadFile(project), "the project");
    // A refused output must not be remembered as the project's archive either.
    EXPECT_TRUE(Doc().GetArchiveFile().IsEmpty());
}

// ---- Screenshots (only with MODCRATE_SHOTS_DIR) ----

class ScreenshotArchive : public ArchivePageTest {};

// Takes pictures of both pages and of the progress dialog during a real write; apart from saving
// the images it checks only that the dialog was caught and no error came up.
TEST_F(ScreenshotArchive, PagesAndProgress) {
    const char* shots = std::getenv("MODCRATE_SHOTS_DIR");
    if (!shots || !*shots) GTEST_SKIP() << "MODCRATE_SHOTS_DIR is not set";
    const fs::path folder(shots);
    fs::create_directories(folder);

    Doc().SetProjectFile((dir / "DM-Foo.mcp").string());
    AddInput("DM-Foo.unr", testsupport::TextBytes(20000));
    // A tree that takes the writer a few seconds.
    for (int i = 0; i < 24; ++i)
        AddInput("Textures" + std::to_string(i) + ".utx", testsupport::NoiseBytes(3u << 20, i + 1));
    Doc().SetZipPathMode(0);
    Doc().SetZipCompressMode(1);
    Doc().SetZipComment(
        "DM-Foo for Unreal Tournament\n"
        "============================\n"
        "\n"
        "Author   : Jo Mapper\n"
        "Players  : 4-8\n"
        "Install  : unpack into the game folder\n");
    Doc().SetGZipComment("DM-Foo\n\nUnpack with: tar -xzf DM-Foo.tar.gz\n");
    window->show();
    // Runs the event loop a few times before the grab, so that pending layout and paint events are
    // handled and the picture shows the current state.
    const auto shoot = [&](QWidget& widget, const char* name) {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_TRUE(widget.grab().save(QString::fromStdString((folder / name).string()))) << name;
    };
    ShowPage(kZip);
    shoot(*window, "archive-zip.png");
    ShowPage(kGZip);
    shoot(*window, "archive-gzip.png");

    ShowPage(kZip);
    // Taken before the click, so the 400 milliseconds below also include the time until the dialog
    // appears.
    const auto start = std::chrono::steady_clock::now();
    bool shot = false;
    WhileDialogShows([&](TMcZipProgressDialog& dialog) {
        // Waits for a picture of a job under way instead of an empty bar. Returning true after the
        // shot ends the polling, so only one picture is taken.
        if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(400)) return false;
        shoot(dialog, "archive-progress.png");
        shot = true;
        return true;
    });
    saveAnswer = (dir / "DM-Foo.zip").string();
    Control<QPushButton>(kZip.saveButton)->click();
    // Fails when the write was over before the 400 milliseconds had passed, as then no dialog was
    // left to grab.
    EXPECT_TRUE(shot);
    EXPECT_TRUE(script.errors.empty());
}

}  // namespace
