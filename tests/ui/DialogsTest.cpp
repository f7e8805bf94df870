// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "TestSupport.h"
#include "UiTestKit.h"
#include "ui/FileBrowser.h"
#include "ui/McAskDisposalDialog.h"
#include "ui/McFileDialogs.h"
#include "ui/McReadmePreviewDialog.h"
#include "ui/ProgressDialogs.h"
#include "ui/UiControls.h"

using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

QString Q(const std::filesystem::path& path) {
    return PathToQ(path.string());
}

// Selects the row of that name in a file list (as a click would).
void Choose(TMcFileListBox* list, const QString& name, bool chosen = true) {
    // Exactly one row must match. The ASSERT leaves this helper but not the calling test, which
    // then runs on with nothing newly chosen. setSelected adds to or removes from the selection,
    // so in a multiple-selection list several calls build up a set.
    const auto rows = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1) << name.toStdString();
    rows.front()->setSelected(chosen);
}

// Runs action on the modal dialog once it is up (from inside its exec).
void WhenModal(const std::function<void(QWidget*)>& action) {
    // A zero timer fires when an event loop next runs, which is the one inside exec, so this has
    // to be called before the blocking call. The action must end the dialog, or that call does not
    // return. The action itself is copied into the timer, but whatever it captures by reference
    // has to outlive the exec.
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        action(modal);
    });
}

void PressReturn(QWidget* target) {
    // sendEvent delivers at once and does not take ownership, so an event on the stack will do;
    // postEvent would need one on the heap. The target gets the key directly, whether or not it
    // has the focus.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

}  // namespace

TEST(QueryDialog, ReturnAnswersCancelWhereverTheFocusIsAndOnlyOkConfirms) {
    TestApp();
    for (const char* focus : {"CancelButton", "OKButton"}) {
        TMcAskDisposalDialog dialog("Exit Modcrate anyway ?");
        EXPECT_EQ(dialog.windowTitle(), "Modcrate - Query");
        EXPECT_EQ(Find<QLabel>(&dialog, "MessagePanel")->text(), "Exit Modcrate anyway ?");
        // Return goes to the button itself, which stands for that button having the focus. Even on
        // OKButton the answer has to be Rejected, so a stray Return cannot confirm.
        WhenModal([focus](QWidget* modal) { PressReturn(Find<QPushButton>(modal, focus)); });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected) << focus;
    }
    // Through the wrapper, without a stand-in: a click on OK confirms.
    SetDialogAnswers(nullptr);
    WhenModal([](QWidget* modal) { Find<QPushButton>(modal, "OKButton")->click(); });
    EXPECT_TRUE(AskDisposal("Erase document anyway ?"));
    // Here the key goes to the dialog rather than to a button, and the wrapper must turn the
    // rejection into false.
    WhenModal([](QWidget* modal) { PressReturn(modal); });
    EXPECT_FALSE(AskDisposal("Erase document anyway ?"));
}

TEST(OpenDialog, OpenIsEnabledWhileAFileMatchingTheMaskIsChosen) {
    TestApp();
    TempDir dir;
    WriteFile(dir / "a.mcp", "x");
    WriteFile(dir / "b.txt", "x");
    TMcOpenDialog dialog;
    auto* open = Find<QPushButton>(&dialog, "OkButton");
    auto* panel = Find<QLabel>(&dialog, "FileNamePanel");
    EXPECT_FALSE(open->isEnabled());
    // The mask is set before the folder is listed. Of the two files only a.mcp matches *.mcp,
    // hence the count of 1.
    dialog.SetMask("*.mcp");
    dialog.DirectoryList()->SetDirectory(Q(dir.Path()));
    EXPECT_EQ(dialog.FileList()->count(), 1);
    Choose(dialog.FileList(), "a.mcp");
    EXPECT_TRUE(open->isEnabled());
    EXPECT_EQ(panel->text(), Q(dir / "a.mcp"));
    EXPECT_EQ(dialog.FileName(), Q(dir / "a.mcp"));
    // Taking the choice back must undo both effects of choosing: the button goes grey and the
    // panel is emptied.
    Choose(dialog.FileList(), "a.mcp", false);
    EXPECT_FALSE(open->isEnabled());
    EXPECT_EQ(panel->text(), "");
}

TEST(SaveDialog, EnablingFollowsBaseNameExtensionAndMask) {
    TestApp();
    struct Case {
        const char* mask;
        const char* text;
        bool enabled;
    };
    // A name needs a base name and, when there is a mask, an extension that ends one of its
    // entries. For a.tar.gz the part after the last dot, .gz, ends *.tar.gz, so it passes. Blanks
    // around the semicolon do not count. An empty mask accepts x without an extension, but a path
    // ending in a slash still has no name.
    const Case cases[] = {
        {"*.mcp", "/p/x.mcp", true},
        {"*.mcp", "/p/x.MCP", false},  // the extension is compared case-sensitively
        {"*.mcp", "/p/x", false},
        {"*.mcp", "/p/x.", false},
        {"*.mcp", "/p/.mcp", false},  // no base name
        {"*.mcp", "/p/", false},
        {"*.tar.gz", "/p/a.tar.gz", true},
        {"*.jpg;*.bmp", "/p/a.jpg", true},
        {"*.jpg;*.bmp", "/p/a.bmp", true},
        {"*.txt;*.tar", "/p/a.ta", false},  // occurs, but not at the end of an entry
        {"*.jpg ; *.bmp", "/p/a.jpg", true},
        {"", "/p/x", true},
        {"", "/p/", false},
    };
    for (const Case& c : cases) {
        // A fresh dialog per case keeps the mask and text of the previous case from deciding this
        // one.
        TMcSaveDialog dialog;
        dialog.SetMask(c.mask);
        Find<QLineEdit>(&dialog, "FileNameEdit")->setText(c.text);
        EXPECT_EQ(Find<QPushButton>(&dialog, "OkButton")->isEnabled(), c.enabled) << c.mask << " " << c.text;
        EXPECT_EQ(Find<QLabel>(&dialog, "MaskListPanel")->text(), c.mask);
    }
    TMcSaveDialog dialog;
    dialog.SetMask("*.tar.gz");
    Find<QLineEdit>(&dialog, "FileNameEdit")->setText("/p/a.tar.gz");
    // The name is split at its last dot, so a.tar.gz gives a.tar and .gz, even though the mask
    // entry has two dots.
    EXPECT_EQ(dialog.DefaultBaseName(), "a.tar");
    EXPECT_EQ(dialog.DefaultExtension(), ".gz");
}

TEST(SaveDialog, EditOffersTheDefaultNameOrTheChosenFile) {
    TestApp();
    TempDir dir;
    WriteFile(dir / "a.mcp", "x");
    for (const char* base : {"", "Untitled", "DM-Deck"}) {
        TMcSaveDialog dialog;
        dialog.SetDefaultBaseName(base);
        dialog.SetMask("*.mcp");
        dialog.DirectoryList()->SetDirectory(Q(dir.Path()));
        // An empty base name falls back to Untitled. The offered path is folder, base name and
        // mask extension, for example DM-Deck and .mcp.
        const std::string expected = *base ? base : "Untitled";
        EXPECT_EQ(dialog.FileName(), Q(dir / (expected + ".mcp")));
        EXPECT_TRUE(Find<QPushButton>(&dialog, "OkButton")->isEnabled());
        // Choosing an existing file replaces the offered name, whichever default was set.
        Choose(dialog.FileList(), "a.mcp");
        EXPECT_EQ(dialog.FileName(), Q(dir / "a.mcp"));
    }
    // The first entry of the mask supplies the extension. Commas separate entries as semicolons
    // do, surrounding blanks are dropped, and an empty mask gives an empty extension.
    EXPECT_EQ(MaskExtension("*.txt;*.mcp"), ".txt");
    EXPECT_EQ(MaskExtension(" *.jpg , *.bmp"), ".jpg");
    EXPECT_EQ(MaskExtension(""), "");
}

TEST(SaveDialog, AnExistingFileIsOverwrittenOnlyAfterOk) {
    TestApp();
    TempDir dir;
    WriteFile(dir / "a.mcp", "x");
    CDialogScript script;
    TMcSaveDialog dialog;
    dialog.SetMask("*.mcp");
    dialog.DirectoryList()->SetDirectory(Q(dir.Path()));
    auto* save = Find<QPushButton>(&dialog, "OkButton");
    // The dialog is not executed; the click runs its handler before returning, so the result can
    // be read on the next line.
    save->click();  // Untitled.mcp does not exist: no question
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(script.questions.empty());

    // The result would otherwise still be Accepted from the first save, and the refused overwrite
    // below could not be told from an accepted one.
    dialog.setResult(0);
    Choose(dialog.FileList(), "a.mcp");
    script.disposalAnswer = false;
    save->click();
    EXPECT_EQ(dialog.result(), 0);  // stays open
    script.disposalAnswer = true;
    save->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // One question per click on the existing file: the refusal is not remembered, so the second
    // click asks again.
    EXPECT_EQ(script.questions,
              (std::vector<std::string>{"Overwrite the file anyway ?", "Overwrite the file anyway ?"}));
}

TEST(AddFilesDialog, DeniedFilesAreUnchosenAtOnce) {
    CDialogScript script;
    auto window = MakeWindow("/nonexistent/modcrate");
    CMcDoc& doc = window->GetDoc();
    // The entry has to exist before it can be switched on. It carries neither the capital nor the
    // extension, yet it must deny Core.u: the match is on the base name and ignores case.
    doc.AddDeny("core");
    doc.SetDenySelect("core", true);
    TempDir dir;
    for (const char* name : {"Core.u", "a.u", "b.u"}) WriteFile(dir / name, "x");
    TMcAddFilesDialog dialog;
    dialog.SetWindow(*window);
    dialog.DirectoryList()->SetDirectory(Q(dir.Path()));
    auto* add = Find<QPushButton>(&dialog, "AddButton");
    auto* panel = Find<QLabel>(&dialog, "FileNamePanel");
    EXPECT_EQ(dialog.FileList()->count(), 3);  // no mask
    EXPECT_FALSE(add->isEnabled());

    // The panel says why the file did not stay chosen.
    Choose(dialog.FileList(), "Core.u");
    // The choice is taken back while setSelected is still running, so no event loop is needed
    // before this check.
    EXPECT_TRUE(dialog.FileList()->ChosenNames().isEmpty());
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(panel->text(), "On the deny list: Core.u");

    Choose(dialog.FileList(), "a.u");
    EXPECT_TRUE(add->isEnabled());
    EXPECT_EQ(panel->text(), "a.u");
    Choose(dialog.FileList(), "b.u");
    EXPECT_EQ(panel->text(), "Multiple files");
    Choose(dialog.FileList(), "Core.u");
    // Refusing Core.u leaves the two earlier choices alone, and the panel shows the refusal in
    // place of "Multiple files".
    EXPECT_EQ(dialog.FileList()->ChosenNames(), (QStringList{"a.u", "b.u"}));
    EXPECT_EQ(panel->text(), "On the deny list: Core.u");

    // Nothing is recognised by a file type here: Add runs the search and
    // changes nothing.
    add->click();
    EXPECT_TRUE(doc.GetInputs().empty());
    EXPECT_TRUE(script.errors.empty());
    EXPECT_EQ(panel->text(), "Nothing added (already listed or of no file type)");
}

TEST(ReadmePreview, ShowsTheTextReadOnlyAndClosesOnClose) {
    TestApp();
    SetDialogAnswers(nullptr);
    QString shown;
    // ShowReadme blocks until Button1 closes the dialog. The text is therefore copied out while
    // the memo still exists and compared afterwards; shown is captured by reference and outlives
    // the call.
    WhenModal([&shown](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Readme Preview");
        auto* memo = Find<QPlainTextEdit>(modal, "ReadmeMemo");
        EXPECT_TRUE(memo->isReadOnly());
        shown = memo->toPlainText();
        Find<QPushButton>(modal, "Button1")->click();
    });
    ShowReadme("Title\r\n\r\nAuthor : me\r\n");
    // The memo holds plain line feeds, so each CR LF comes back as one. The final line break is
    // kept.
    EXPECT_EQ(shown, "Title\n\nAuthor : me\n");
}

TEST(MemoText, SavedWithCrLfWholeOrNotAtAllAndLoadedByLines) {
    TestApp();
    TempDir dir;
    CDialogScript script;
    std::string target = (dir / "notes.txt").string();
    // target is captured by reference, so assigning a new path to it later redirects the next save
    // without replacing this answer.
    script.answers.askSaveFile = [&](const std::string& mask, const std::string& name) {
        EXPECT_EQ(mask, "*.txt");
        EXPECT_EQ(name, "Untitled");
        return std::optional<std::string>(target);
    };
    QPlainTextEdit memo;
    // The literal is split after \xA9 because a hex escape takes in all hex digits that follow,
    // and the e of "three" is one.
    memo.setPlainText(
        ToQ("one\n\nthr\xC3\xA9"
            "e\n"));
    WriteFile(dir / "notes.txt", "old");
    EXPECT_TRUE(SaveMemoText(&memo));
    // Each line feed is written as CR LF, the blank line and the last one included. The accented
    // letter is stored as its two UTF-8 bytes, and nothing of "old" is left.
    EXPECT_EQ(testsupport::ReadFile(dir / "notes.txt"),
              "one\r\n\r\nthr\xC3\xA9"
              "e\r\n");

    // The parent folder does not exist, so the save must fail, report the full path and not create
    // the folder on the way.
    target = (dir / "missing" / "notes.txt").string();
    EXPECT_FALSE(SaveMemoText(&memo));
    // An ASSERT, because the next line indexes the first error and must not run on an empty list.
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_TRUE(script.errors[0].startsWith(PathToQ(target)));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));

    auto window = MakeWindow("/nonexistent/modcrate");
    // All three line endings, CR LF, a lone CR and a lone LF, separate lines. The one at the end
    // of the file adds no empty fifth line.
    WriteFile(dir / "in.txt", "a\r\nb\rc\nd\r\n");
    std::string source = (dir / "in.txt").string();
    script.answers.askOpenFile = [&](const std::string&) { return std::optional<std::string>(source); };
    EXPECT_TRUE(LoadMemoText(*window, &memo));
    EXPECT_EQ(memo.toPlainText(), "a\nb\nc\nd");
    // UTF-8, or else Windows-1252.
    for (const char* bytes : {"Zo\xC3\xAB\r\n", "Zo\xEB\r\n"}) {
        WriteFile(dir / "in.txt", bytes);
        EXPECT_TRUE(LoadMemoText(*window, &memo));
        // Both byte strings must give the same text. A lone EB followed by CR is not valid UTF-8,
        // so the second is read as Windows-1252, where EB is the same letter that UTF-8 writes as
        // C3 AB.
        EXPECT_EQ(memo.toPlainText(), QString::fromUtf8("Zo\xC3\xAB")) << bytes;
    }
    source = (dir / "absent.txt").string();
    EXPECT_FALSE(LoadMemoText(*window, &memo));
    // A failed load leaves the memo's text as it was. The error count is 2 because the same script
    // still holds the failed save.
    EXPECT_EQ(memo.toPlainText(), QString::fromUtf8("Zo\xC3\xAB"));
    EXPECT_EQ(script.errors.size(), 2u);
}

TEST(Counts, ShownInThousandsAndMillionsTruncated) {
    // The one decimal is cut, not rounded: 1999 gives 1.9K, and 999999 stays at 999.9K instead of
    // becoming 1000.0K. Millions are the largest unit, so the highest 32-bit value shows as
    // 4294.9M.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "0"},           {999, "999"},      {1000, "1.0K"},        {1999, "1.9K"},
        {999999, "999.9K"}, {1000000, "1.0M"}, {123456789, "123.4M"}, {4294967295u, "4294.9M"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatCount(value), text) << value;
}

TEST(AddFilesDialog, ReturnInTheDirectoryListOpensItWithoutClosingTheDialog) {
    TestApp();
    TempDir dir;
    WriteFile(dir / "Maps" / "DM-Deck.unr", "x");
    TMcAddFilesDialog dialog;
    dialog.DirectoryList()->SetDirectory(Q(dir.Path()));
    dialog.show();
    // Matching on the end of the row text finds the folder whatever the list puts before its name.
    const auto rows = dialog.DirectoryList()->findItems("Maps", Qt::MatchEndsWith);
    ASSERT_EQ(rows.size(), 1);
    dialog.DirectoryList()->setCurrentItem(rows.front());
    // A QDialog answers a Return its child leaves unhandled by clicking the default button, so the
    // list has to consume the key. The file list must then follow to the new folder, which holds
    // one file.
    PressReturn(dialog.DirectoryList());
    EXPECT_EQ(dialog.DirectoryList()->Directory(), Q(dir / "Maps"));
    EXPECT_EQ(dialog.FileList()->count(), 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
}

TEST(AddFilesDialog, AddAddsTheChosenFilesInListOrderAndStaysOpen) {
    CDialogScript script;
    // With this program path .txt files are recognised, unlike with the nonexistent path used for
    // the deny list test.
    auto window = MakeWindow((testsupport::BinaryDir() / "bin" / "modcrate").string());
    TempDir dir;
    for (const char* name : {"b.txt", "a.txt", "c.dat"}) WriteFile(dir / name, "x");
    TMcAddFilesDialog dialog;
    dialog.SetWindow(*window);
    dialog.DirectoryList()->SetDirectory(Q(dir.Path()));
    // Chosen as b, a, c but expected as a, b: the order comes from the rows of the list, not from
    // the order of choosing. c.dat is passed over without an error.
    Choose(dialog.FileList(), "b.txt");
    Choose(dialog.FileList(), "a.txt");
    Choose(dialog.FileList(), "c.dat");  // no file type recognises it
    Find<QPushButton>(&dialog, "AddButton")->click();
    std::vector<std::string> inputs;
    for (const CMcInput& input : window->GetDoc().GetInputs()) inputs.push_back(input.GetName());
    EXPECT_EQ(inputs, (std::vector<std::string>{(dir / "a.txt").string(), (dir / "b.txt").string()}));
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(script.errors.empty());
}

// Return on a chosen file and a double-click add it, as "Add" does, and the
// dialog stays open and says so.
TEST(AddFilesDialog, ReturnAndDoubleClickAddTheFile) {
    for (const bool doubleClick : {false, true}) {
        CDialogScript script;
        // A new window per round, since a b.txt already in the project from the first round would
        // not be added again.
        auto window = MakeWindow((testsupport::BinaryDir() / "bin" / "modcrate").string());
        TempDir dir;
        for (const char* name : {"a.txt", "b.txt"}) WriteFile(dir / name, "x");
        TMcAddFilesDialog dialog;
        dialog.SetWindow(*window);
        dialog.DirectoryList()->SetDirectory(Q(dir.Path()));
        dialog.show();
        const auto rows = dialog.FileList()->findItems("b.txt", Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1);
        dialog.FileList()->setCurrentItem(rows.front());
        // Emitting the signal reaches the dialog's handler without building mouse events at the
        // row's position.
        if (doubleClick)
            emit dialog.FileList()->itemDoubleClicked(rows.front());
        else
            PressReturn(dialog.FileList());
        EXPECT_TRUE(window->GetDoc().HasInput((dir / "b.txt").string())) << doubleClick;
        // Exactly one input shows that b.txt was added once and that the unchosen a.txt was left
        // out.
        EXPECT_EQ(window->GetDoc().GetInputs().size(), 1u) << doubleClick;
        EXPECT_TRUE(dialog.isVisible()) << doubleClick;
        EXPECT_EQ(Find<QLabel>(&dialog, "FileNamePanel")->text(), "Added to the project: 1 file")
            << doubleClick;
    }
}

TEST(OpenDialog, DoubleClickOpensTheFile) {
    TestApp();
    TempDir dir;
    WriteFile(dir / "p.mcp", "x");
    TMcOpenDialog dialog;
    dialog.SetMask("*.mcp");
    dialog.DirectoryList()->SetDirectory(Q(dir.Path()));
    const auto rows = dialog.FileList()->findItems("p.mcp", Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    dialog.FileList()->setCurrentItem(rows.front());
    emit dialog.FileList()->itemDoubleClicked(rows.front());
    // Unlike the add dialog, which stays open, this one is accepted by a double-click.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.FileName(), Q(dir / "p.mcp"));
}

TEST(FileDialogs, WrappersReturnTheChosenPathOrNothing) {
    TestApp();
    SetDialogAnswers(nullptr);
    TempDir dir;
    WriteFile(dir / "a.mcp", "x");
    const QString folder = Q(dir.Path());
    WhenModal([folder](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Modcrate - Open");
        // The cast is unchecked and relies on the modal widget being the dialog that AskOpenFile
        // creates, which the test can reach only through WhenModal.
        auto* dialog = static_cast<TMcOpenDialog*>(modal);
        dialog->DirectoryList()->SetDirectory(folder);
        Choose(dialog->FileList(), "a.mcp");
        Find<QPushButton>(modal, "OkButton")->click();
    });
    EXPECT_EQ(AskOpenFile("*.mcp"), (dir / "a.mcp").string());
    WhenModal([](QWidget* modal) { Find<QPushButton>(modal, "CancelButton")->click(); });
    // Cancel gives no value at all, which callers can tell apart from a path.
    EXPECT_EQ(AskOpenFile("*.mcp"), std::nullopt);

    WhenModal([folder](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Modcrate - Save");
        static_cast<TMcSaveDialog*>(modal)->DirectoryList()->SetDirectory(folder);
        Find<QPushButton>(modal, "OkButton")->click();
    });
    EXPECT_EQ(AskSaveFile("*.mcp", "DM-Deck"), (dir / "DM-Deck.mcp").string());
    WhenModal([](QWidget* modal) { Find<QPushButton>(modal, "CancelButton")->click(); });
    EXPECT_EQ(AskSaveFile("*.mcp", "DM-Deck"), std::nullopt);
}

// Error boxes name the innermost file and the reason, never the functions
// the error passed through.
TEST(ErrorBoxes, ShowTheFileAndTheReasonOnly) {
    CDialogScript script;
    // The text is split at " : ". The last part is the reason and the last path before it is the
    // file, so /out/x.zip wins over /in/Tune.ogg. A message without a path is shown unchanged.
    const struct {
        std::string message;
        const char* shown;
    } cases[] = {
        {"/in/Tune.ogg : CZipDeflate::Compress : /out/x.zip : File too large", "/out/x.zip:\nFile too large"},
        {"CUnFile::CUnFile : CUnFile::Setup : /m/DM-Foo.unr : Not an Unreal package",
         "/m/DM-Foo.unr:\nNot an Unreal package"},
        {"Invalid format", "Invalid format"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorText(c.message), c.shown) << c.message;
    // The given path is used when the message names no file, and is not repeated when it already
    // does, so both calls give the same box.
    ShowFileError("/p/a.mcp", "CWinIniFile::Load : /p/a.mcp : Invalid format");
    ShowFileError("/p/a.mcp", "Invalid format");
    EXPECT_EQ(script.errors,
              (std::vector<QString>{"/p/a.mcp:\nInvalid format", "/p/a.mcp:\nInvalid format"}));
}

// A file the error marks is shown whole, whatever its name holds; a warning
// goes to the warning box, a failure to the error box.
TEST(ErrorBoxes, ShowAMarkedFileWholeAndAWarningAsAWarning) {
    CDialogScript script;
    // The file name itself contains " : ", the separator of the message parts. The mark set by
    // CError::File has to survive the Wrap for the name to stay in one piece.
    const CError failure =
        CError::Wrap("CUnFile::Setup", CError::File("/m/a : b.unr", "Not an Unreal package"));
    EXPECT_EQ(ErrorText(failure), "/m/a : b.unr:\nNot an Unreal package");
    // The same message as a plain string has lost the mark, so the name is cut at its own
    // separator and b.unr slips into the reason.
    EXPECT_EQ(ErrorText(std::string(failure.GetMessage())), "/m/a:\nb.unr: Not an Unreal package");
    CError warning = CError::AboutFile("/p/a : b.mcp", CError("CWinIniFile::Load", "Invalid format"));
    warning.SetSeverity(CError::ESeverity::Warning);

    ShowError(failure);
    ShowError(warning);
    // The severity picks the box, also through ShowFileError, and a path the error already carries
    // is not added twice. The next call passes an unmarked failure, which takes its path from the
    // argument.
    ShowFileError("/p/a : b.mcp", warning);
    ShowFileError("/p/a : b.mcp", CError("CWinIniFile::Load", "Invalid format"));
    EXPECT_EQ(script.errors, (std::vector<QString>{"/m/a : b.unr:\nNot an Unreal package",
                                                   "/p/a : b.mcp:\nInvalid format"}));
    EXPECT_EQ(script.warnings,
              (std::vector<QString>{"/p/a : b.mcp:\nInvalid format", "/p/a : b.mcp:\nInvalid format"}));
}
