// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QListWidget>

#include "TestSupport.h"
#include "UiTestKit.h"
#include "archive/ZipNotification.h"
#include "ui/FileBrowser.h"
#include "ui/McAskDisposalDialog.h"
#include "ui/McFileDialogs.h"
#include "ui/McReadmePreviewDialog.h"
#include "ui/ProgressDialogs.h"
#include "ui/UiControls.h"

namespace {

// Brings up the program's dialogs one after another with made-up contents and saves a PNG of each
// in the folder named by MODCRATE_SHOTS_DIR. Shoot shows a dialog without blocking, lets pending
// events lay it out and paint it, grabs it and hides it; the test prepares the contents and picks
// the file name. The pictures are not compared with anything: a run fails only when one cannot be
// saved. That failure leaves Shoot alone, so the remaining dialogs still get their turn.
void Shoot(QWidget& dialog, const QString& folder, const QString& name) {
    dialog.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    ASSERT_TRUE(dialog.grab().save(QDir(folder).filePath(name)));
    dialog.hide();
}

// Matches whole names literally, so brackets as in "DM-Deck16][.unr" are no pattern. A name that
// is not listed selects nothing and raises no error.
void Choose(TMcFileListBox* list, const QStringList& names) {
    for (const QString& name : names)
        for (QListWidgetItem* row : list->findItems(name, Qt::MatchExactly)) row->setSelected(true);
}

}  // namespace

TEST(ScreenshotDialogs, EachDialog) {
    const QByteArray folder = qgetenv("MODCRATE_SHOTS_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "MODCRATE_SHOTS_DIR is not set";
    CDialogScript script;
    // Needed only by the add-files dialog further down, which is given a window to work with.
    auto window = MakeWindow("/nonexistent/modcrate");
    const QString shots = QString::fromLocal8Bit(folder);
    testsupport::TempDir dir;
    for (const char* name :
         {"Maps/DM-Deck16][.unr", "Maps/CTF-Coret.unr", "Maps/DM-Deck16][.mcp", "Maps/Readme.txt",
          "Maps/DM-Deck16][.jpg", "Textures/DeckTex.utx", "System/Core.u"})
        testsupport::WriteFile(dir / name, "x");
    const QString maps = PathToQ((dir / "Maps").string());

    TMcAskDisposalDialog query("Exit Modcrate anyway ?");
    Shoot(query, shots, "dialog-query.png");

    TMcAskDisposalDialog problems(
        "This release has problems:",
        {"/home/jane/.wine/drive_c/UT2004/Textures/2PP.utx: No such file; left out",
         "2PP_Sounds: not found; imported by /home/jane/.wine/drive_c/UT2004/Maps/DM-2PP.ut2",
         "Maps/DM-2PP.ut2: /home/jane/maps/DM-2PP.ut2 and /home/jane/.wine/drive_c/UT2004/Maps/DM-2PP.ut2 "
         "become the same entry"},
        "Write it anyway ?");
    Shoot(problems, shots, "dialog-release-problems.png");

    TMcOpenDialog open;
    // Mask and directory come before Choose, because only rows already in the list can be
    // selected.
    open.SetMask("*.mcp;*.unr");
    open.DirectoryList()->SetDirectory(maps);
    Choose(open.FileList(), {"DM-Deck16][.mcp"});
    Shoot(open, shots, "dialog-open.png");

    TMcSaveDialog save;
    save.SetDefaultBaseName("DM-Deck16][");
    save.SetMask("*.mcp");
    save.DirectoryList()->SetDirectory(maps);
    Shoot(save, shots, "dialog-save.png");

    TMcAddFilesDialog add;
    add.SetWindow(*window);
    // No mask is set here, and the two files chosen next have different suffixes.
    add.DirectoryList()->SetDirectory(maps);
    Choose(add.FileList(), {"DM-Deck16][.unr", "DM-Deck16][.jpg"});
    Shoot(add, shots, "dialog-add-files.png");

    TMcReadmePreviewDialog readme;
    readme.SetText(
        "==============================================================================\r\n"
        "Title                   : Deck16][\r\n"
        "Filename                : DM-Deck16][.unr\r\n"
        "Author                  : Jane Mapper\r\n"
        "E-mail                  : jane@example.org\r\n"
        "==============================================================================\r\n"
        "\r\n"
        "Description             : A remake of the classic deck, with new lighting and\r\n"
        "                          a second lift to the upper walkway.\r\n");
    Shoot(readme, shots, "dialog-readme-preview.png");

    CMcDoc doc;
    // No job runs: the document is put by hand into the state of one at step 13 of 40.
    doc.SetFinished(false);
    doc.SetProgressText("/home/jane/.wine/drive_c/UnrealTournament/System/Botpack.u");
    doc.SetProgressTotal(40);
    doc.SetProgressPosition(13);
    CDocJobPoller docPoller(doc);
    TMcDocProgressDialog working(kSearchJobTitle, docPoller);
    // One explicit poll carries that state into the dialog, so the picture does not depend on a
    // timer.
    working.Poll();
    Shoot(working, shots, "dialog-working.png");

    // Again a frozen job: 3 of 7 files done, about 46% of the current file and 50% of all bytes,
    // so the counters and amounts differ from each other in the picture.
    CZipNotification notification;
    notification.SetTask("Deflating");
    notification.SetFileName("/home/jane/.wine/drive_c/UnrealTournament/Maps/DM-Deck16][.unr");
    notification.SetTotalFiles(7);
    notification.SetFilesDone(3);
    notification.SetFileBytes(2483712);
    notification.SetFileBytesDone(1130496);
    notification.SetTotalBytes(6817203);
    notification.SetTotalBytesDone(3402880);
    CArchiveJobPoller archivePoller(notification);
    TMcZipProgressDialog compressing(archivePoller);
    compressing.Poll();
    Shoot(compressing, shots, "dialog-compressing.png");
}
