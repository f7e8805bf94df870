// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The background job runner: when a view shows, how it polls, how a job ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "archive/ZipNotification.h"
#include "foundation/Error.h"
#include "project/Job.h"
#include "project/McDoc.h"

namespace {

using namespace std::chrono_literals;

// Records what a document view was shown and what it read.
class CRecordingDocView : public IDocProgressView {
public:
    // Blocks until the poller reports the end, so last keeps the latest progress read before that.
    // If the job is already over on entry, the loop body is skipped and polls stays 0.
    void Show(const std::string& title, CDocJobPoller& poller) override {
        ++shows;
        this->title = title;
        while (!poller.IsFinished()) {
            ++polls;
            last = poller.Read();
            CJobPoller::Pause();
        }
    }
    int shows = 0;
    int polls = 0;
    std::string title;
    SMcDocProgress last;
};

// A job that reports one step and then takes its time.
McDocJob SlowJob(std::chrono::milliseconds duration) {
    // The duration is captured by value because the job runs after SlowJob has returned.
    return [duration](CMcDoc& doc) {
        // Text, total and position are set under one hold of the lock, so a reader taking the same
        // lock never sees the new text with old numbers.
        doc.LockProgress();
        doc.SetProgressText("working on it");
        doc.SetProgressTotal(3);
        // The position lies beyond the total of 3. The long job test expects to read 5 and 3 back,
        // so neither is clamped to the other.
        doc.SetProgressPosition(5);
        doc.UnlockProgress();
        std::this_thread::sleep_for(duration);
        return 0;
    };
}

TEST(JobTest, ShortJobShowsNoView) {
    CMcDoc doc;
    CRecordingDocView view;
    // A result other than zero shows that the job's own return value is passed on.
    EXPECT_EQ(RunJob(doc, [](CMcDoc&) { return 7; }, "Quick", &view), 7);
    EXPECT_EQ(view.shows, 0);
    EXPECT_TRUE(doc.IsFinished());
}

TEST(JobTest, LongJobShowsItsViewUntilItEndsAndAgainForTheNextJob) {
    CMcDoc doc;
    // Both runs share one document. The first leaves it finished, so the runner must clear that
    // state, or the second view would find the job over and never poll.
    for (int run = 1; run <= 2; ++run) {
        CRecordingDocView view;
        EXPECT_EQ(RunJob(doc, SlowJob(400ms), kSearchJobTitle, &view), 0);
        EXPECT_TRUE(doc.IsFinished());
        EXPECT_EQ(view.shows, 1) << "run " << run;
        EXPECT_GE(view.polls, 1);
        EXPECT_EQ(view.title, "Searching for packages");
        EXPECT_EQ(view.last.text, "working on it");
        EXPECT_EQ(view.last.position, 5);
        EXPECT_EQ(view.last.total, 3);
    }
}

TEST(JobTest, FailingJobStillEndsAndItsErrorReachesTheCaller) {
    CMcDoc doc;
    CRecordingDocView view;
    // The return type must be spelled out: a body that only throws would be deduced as void, which
    // does not fit a job that gives an int.
    const McDocJob failing = [](CMcDoc&) -> int {
        std::this_thread::sleep_for(300ms);
        throw CError("Job", "went wrong");
    };
    try {
        RunJob(doc, failing, "Failing", &view);
        ADD_FAILURE() << "no error";
    } catch (const CError& e) {
        EXPECT_STREQ(e.GetMessage(), "Job : went wrong");
    }
    // The error must not skip the end of the job: a view that polls until IsFinished would
    // otherwise wait forever.
    EXPECT_TRUE(doc.IsFinished());
    EXPECT_EQ(view.shows, 1);
}

TEST(JobTest, RunnerWaitsQuietlyWithoutAView) {
    CMcDoc doc;
    EXPECT_EQ(RunJob(doc, SlowJob(200ms), "Quiet", nullptr), 0);
    EXPECT_TRUE(doc.IsFinished());
}

// An archive view that cancels at its first poll.
class CCancellingView : public IArchiveProgressView {
public:
    void Show(CArchiveJobPoller& poller) override {
        ++shows;
        seen = poller.Read();
        poller.Cancel();
        // Cancelling ends the polling at once, although the job may still be cleaning up.
        EXPECT_TRUE(poller.IsFinished());
    }
    int shows = 0;
    SMcArchiveProgress seen;
};

TEST(JobTest, ArchiveJobReportsThroughTheNotificationAndCanBeCancelled) {
    CZipNotification n;
    n.SetDone(true);  // left by an earlier job
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> running{false};
    auto job = [&] {
        // The job clears the cancel flag itself; a request left set would end its waiting loop at
        // once.
        n.SetCancel(false);
        n.SetTask("Saving to disk");
        n.SetTotalBytes(4096);
        n.SetTotalBytesDone(1024);
        while (!n.IsCancel()) std::this_thread::sleep_for(10ms);
        sawCancel = true;
        std::this_thread::sleep_for(100ms);  // cleans up after the view has gone
        running = false;
        return 0;
    };
    // Set before the job can start, so finding it false afterwards proves that the job reached its
    // last step.
    running = true;
    CCancellingView view;
    EXPECT_EQ(RunArchiveJob(n, job, &view), 0);
    EXPECT_EQ(view.shows, 1);
    EXPECT_EQ(view.seen.task, "Saving to disk");
    EXPECT_EQ(view.seen.totalBytes, 4096u);
    // The runner returns only once the job has really ended.
    EXPECT_TRUE(sawCancel);
    EXPECT_FALSE(running);
    EXPECT_TRUE(n.IsDone());
}

TEST(JobTest, ShortArchiveJobShowsNoView) {
    CMcDoc doc;
    CCancellingView view;
    // This call passes a document instead of a notification; the end is then read from the
    // document's own notification.
    EXPECT_EQ(RunArchiveJob(doc, [](CMcDoc&) { return 0; }, &view), 0);
    EXPECT_EQ(view.shows, 0);
    EXPECT_TRUE(doc.GetZipNotification().IsDone());
}

}  // namespace
