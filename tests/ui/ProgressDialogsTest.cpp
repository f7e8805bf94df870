// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "UiTestKit.h"
#include "archive/ZipNotification.h"
#include "project/McDoc.h"
#include "ui/ProgressDialogs.h"

namespace {

using namespace std::chrono_literals;

// Records whether the runner showed it.
class CRecordingDocView : public IDocProgressView {
public:
    void Show(const std::string&, CDocJobPoller& poller) override {
        shown = true;
        while (!poller.IsFinished()) CJobPoller::Pause();
    }
    bool shown = false;
};

class CRecordingArchiveView : public IArchiveProgressView {
public:
    void Show(CArchiveJobPoller& poller) override {
        shown = true;
        while (!poller.IsFinished()) CJobPoller::Pause();
    }
    bool shown = false;
};

// Calls action on the modal dialog once it is up and once ready(modal)
// says so, checking every 10 ms; gives up after 10 s.
void WhenModalReady(const std::function<bool(QWidget*)>& ready, const std::function<void(QWidget*)>& action) {
    auto* timer = new QTimer;
    const auto start = std::chrono::steady_clock::now();
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && ready(modal)) {
            timer->deleteLater();
            timer->stop();
            action(modal);
        } else if (std::chrono::steady_clock::now() - start > 10s) {
            timer->deleteLater();
            timer->stop();
            ADD_FAILURE() << "no modal dialog came up";
        }
    });
    timer->start(10);
}

// Sleeps until flag is set (or 10 s passed).
void WaitFor(const std::atomic<bool>& flag) {
    const auto start = std::chrono::steady_clock::now();
    while (!flag && std::chrono::steady_clock::now() - start < 10s) std::this_thread::sleep_for(5ms);
}

}  // namespace

TEST(ProgressViews, OnlyJobsOutlastingTheFirstPollAreShown) {
    CMcDoc doc;
    for (const bool slow : {false, true, false, true}) {
        const McDocJob job = [slow](CMcDoc&) {
            if (slow) std::this_thread::sleep_for(400ms);
            return 0;
        };
        CRecordingDocView docView;
        RunJob(doc, job, "Searching for packages", &docView);
        EXPECT_EQ(docView.shown, slow);
        CRecordingArchiveView archiveView;
        RunArchiveJob(doc, job, &archiveView);
        EXPECT_EQ(archiveView.shown, slow);
    }
}

// The window's views wait for the first poll with the event loop running:
// a job that needs the interface thread to go on (here a timer of the
// window) ends before the poll, and no dialog opens.
TEST(ProgressViews, TheWindowKeepsRunningWhileAJobGetsItsFirstPoll) {
    struct CDocView : CMcDocProgressView {
        void Show(const std::string& title, CDocJobPoller& poller) override {
            shown = true;
            CMcDocProgressView::Show(title, poller);
        }
        bool shown = false;
    };
    struct CArchiveView : CMcArchiveProgressView {
        void Show(CArchiveJobPoller& poller) override {
            shown = true;
            CMcArchiveProgressView::Show(poller);
        }
        bool shown = false;
    };
    CMcDoc doc;
    std::atomic<bool> released{false};
    const McDocJob job = [&](CMcDoc&) {
        WaitFor(released);
        return 0;
    };
    CDocView docView;
    QTimer::singleShot(0, [&] { released = true; });
    RunJob(doc, job, "Searching for packages", &docView);
    EXPECT_FALSE(docView.shown);
    released = false;
    CArchiveView archiveView;
    QTimer::singleShot(0, [&] { released = true; });
    RunArchiveJob(doc, job, &archiveView);
    EXPECT_FALSE(archiveView.shown);
}

TEST(DocProgressDialog, ShowsTitleTextAndPositionWhileTheJobRuns) {
    TestApp();
    CMcDoc doc;
    std::atomic<bool> release{false};
    QString top, message, caption;
    int maximum = -1, value = -1;
    WhenModalReady([](QWidget* modal) { return !Find<QLabel>(modal, "DocMessagePanel")->text().isEmpty(); },
                   [&](QWidget* modal) {
                       caption = modal->windowTitle();
                       top = Find<QLabel>(modal, "TopMessagePanel")->text();
                       message = Find<QLabel>(modal, "DocMessagePanel")->text();
                       maximum = Find<QProgressBar>(modal, "ProgressBar")->maximum();
                       value = Find<QProgressBar>(modal, "ProgressBar")->value();
                       release = true;
                   });
    CMcDocProgressView view;
    RunJob(
        doc,
        [&release](CMcDoc& d) {
            d.LockProgress();
            d.SetProgressText("/games/System/Engine.u");
            d.SetProgressTotal(10);
            d.SetProgressPosition(3);
            d.UnlockProgress();
            WaitFor(release);
            return 0;
        },
        kSearchJobTitle, &view);
    EXPECT_EQ(caption, "Working ...");
    EXPECT_EQ(top, "Searching for packages");
    EXPECT_EQ(message, "/games/System/Engine.u");
    EXPECT_EQ(maximum, 10);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(DocProgressDialog, CancelAsksTheJobToStopAndWaitsForIt) {
    TestApp();
    CMcDoc doc;
    doc.RequestCancel();  // left over from an earlier job: RunJob clears it
    std::atomic<bool> stale{true};
    WhenModalReady([](QWidget* modal) { return Find<QPushButton>(modal, "CancelButton")->isEnabled(); },
                   [](QWidget* modal) { Find<QPushButton>(modal, "CancelButton")->click(); });
    CMcDocProgressView view;
    RunJob(
        doc,
        [&stale](CMcDoc& d) {
            stale = d.IsCancelRequested();
            while (!d.IsCancelRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return 0;
        },
        kSearchJobTitle, &view);
    EXPECT_FALSE(stale);
    EXPECT_TRUE(doc.IsCancelRequested());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(DocProgressDialog, PositionBeyondTheTotalIsShownAtTheEnd) {
    TestApp();
    CMcDoc doc;
    doc.SetFinished(false);
    doc.SetProgressTotal(0);
    doc.SetProgressPosition(5);
    CDocJobPoller poller(doc);
    TMcDocProgressDialog dialog("Searching for packages", poller);
    auto* bar = Find<QProgressBar>(&dialog, "ProgressBar");
    EXPECT_EQ(bar->maximum(), 100);  // until the first poll
    dialog.Poll();
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    doc.SetProgressTotal(4);
    dialog.Poll();
    EXPECT_EQ(bar->value(), 4);
}

TEST(ZipProgressDialog, ShowsTheCountersAndTheBarInKilobytes) {
    TestApp();
    CZipNotification notification;
    notification.SetTask("Deflating");
    notification.SetFileName("Maps/DM-Deck.unr");
    notification.SetTotalFiles(12);
    notification.SetFilesDone(3);
    notification.SetFileBytes(1999);
    notification.SetFileBytesDone(999);
    notification.SetTotalBytes(4294967295u);
    notification.SetTotalBytesDone(123456789);
    CArchiveJobPoller poller(notification);
    TMcZipProgressDialog dialog(poller);
    dialog.Poll();
    EXPECT_EQ(Find<QLabel>(&dialog, "TaskPanel")->text(), "Deflating");
    EXPECT_EQ(Find<QLabel>(&dialog, "FileNamePanel")->text(), "Maps/DM-Deck.unr");
    const std::pair<const char*, const char*> counters[] = {
        {"TotalFilesPanel", "12"},     {"FilesDonePanel", "3"},        {"FileBytesPanel", "1.9K"},
        {"FileBytesDonePanel", "999"}, {"TotalBytesPanel", "4294.9M"}, {"TotalBytesDonePanel", "123.4M"},
    };
    for (const auto& [name, text] : counters) EXPECT_EQ(Find<QLabel>(&dialog, name)->text(), text) << name;
    auto* bar = Find<QProgressBar>(&dialog, "ProgressBar");
    EXPECT_EQ(bar->maximum(), 4194303);
    EXPECT_EQ(bar->value(), 120563);
    notification.SetTotalBytes(1000);
    notification.SetTotalBytesDone(1000);
    dialog.Poll();
    EXPECT_EQ(bar->maximum(), 0);
}

TEST(ZipProgressDialog, CancelClosesAtTheNextPollBeforeTheJobEnds) {
    TestApp();
    CZipNotification notification;
    std::atomic<bool> closed{false};
    bool closedBeforeJobEnded = false;
    int closedResult = -1;
    WhenModalReady([](QWidget*) { return true; },
                   [&](QWidget* modal) {
                       EXPECT_EQ(modal->windowTitle(), "Compressing ...");
                       QObject::connect(static_cast<QDialog*>(modal), &QDialog::finished, [&](int result) {
                           closedResult = result;
                           closed = true;
                       });
                       Find<QPushButton>(modal, "CancelButton")->click();
                       EXPECT_TRUE(notification.IsCancel());
                       EXPECT_TRUE(modal->isVisible());  // the next poll closes it
                   });
    CMcArchiveProgressView view;
    RunArchiveJob(
        notification,
        [&] {
            while (!notification.IsCancel()) std::this_thread::sleep_for(5ms);
            WaitFor(closed);
            closedBeforeJobEnded = closed;
            return 0;
        },
        &view);
    EXPECT_TRUE(closedBeforeJobEnded);
    EXPECT_EQ(closedResult, QDialog::Rejected);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
