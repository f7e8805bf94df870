// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "project/Job.h"

#include <exception>
#include <system_error>
#include <thread>

#include "archive/ZipNotification.h"
#include "project/McDoc.h"

namespace {

// Joins the worker on every way out of the runner, a failing view included.
class CJoinGuard {
public:
    explicit CJoinGuard(std::thread& t) : t_(t) {}
    ~CJoinGuard() {
        if (t_.joinable()) t_.join();
    }
    CJoinGuard(const CJoinGuard&) = delete;
    CJoinGuard& operator=(const CJoinGuard&) = delete;

private:
    std::thread& t_;
};

// The sequence both kinds of job share. setFinished writes the job's
// finished (or done) flag, isFinished reads it, wait gives the job its
// first poll interval, showView runs the view.
template <typename SetFinished, typename IsFinished, typename Wait, typename ShowView>
int RunOnWorker(SetFinished setFinished, IsFinished isFinished, const std::function<int()>& body, Wait wait,
                ShowView showView) {
    // Cleared first, so the check below never sees the flag of an earlier job.
    setFinished(false);
    int result = 0;
    std::exception_ptr failure;
    std::thread worker;
    try {
        worker = std::thread([&] {
            try {
                result = body();
            } catch (...) {
                failure = std::current_exception();
            }
            // Whatever the job did, it has ended now; a view waiting for
            // the flag must not wait for ever.
            setFinished(true);
        });
    } catch (const std::system_error&) {
        return -1;
    }
    {
        CJoinGuard join(worker);
        wait();
        if (!isFinished()) showView();
    }
    if (failure) std::rethrow_exception(failure);
    return result;
}

}  // namespace

void CJobPoller::Pause() { std::this_thread::sleep_for(kJobPollInterval); }

void CJobPoller::WaitFor(std::chrono::milliseconds time) {
    constexpr std::chrono::milliseconds kLook{2};
    const auto end = std::chrono::steady_clock::now() + time;
    while (!IsFinished() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(kLook);
}

void CDocJobPoller::Cancel() {
    doc_.RequestCancel();
}

bool CDocJobPoller::IsFinished() {
    doc_.LockProgress();
    const bool finished = doc_.IsFinished();
    doc_.UnlockProgress();
    return finished;
}

SMcDocProgress CDocJobPoller::Read() {
    SMcDocProgress p;
    doc_.LockProgress();
    p.text = doc_.GetProgressText();
    p.position = doc_.GetProgressPosition();
    p.total = doc_.GetProgressTotal();
    doc_.UnlockProgress();
    return p;
}

bool CArchiveJobPoller::IsFinished() { return notification_.IsCancel() || notification_.IsDone(); }

SMcArchiveProgress CArchiveJobPoller::Read() {
    SMcArchiveProgress p;
    p.task = notification_.GetTask();
    p.fileName = notification_.GetFileName();
    p.totalFiles = notification_.GetTotalFiles();
    p.filesDone = notification_.GetFilesDone();
    p.fileBytes = notification_.GetFileBytes();
    p.fileBytesDone = notification_.GetFileBytesDone();
    p.totalBytes = notification_.GetTotalBytes();
    p.totalBytesDone = notification_.GetTotalBytesDone();
    return p;
}

void CArchiveJobPoller::Cancel() { notification_.SetCancel(true); }

// The first wait of a job: through the view where there is one (a window
// keeps its event loop running), else on the poller.
template <typename View, typename Poller>
std::function<void()> WaitThrough(View* view, Poller& poller) {
    return [view, &poller] {
        if (view)
            view->Wait(poller, kJobPollInterval);
        else
            poller.WaitFor(kJobPollInterval);
    };
}

int RunJob(CMcDoc& doc, const McDocJob& job, const std::string& title, IDocProgressView* view) {
    auto setFinished = [&doc](bool finished) {
        // A new job starts without the cancel request of an earlier one.
        if (!finished) doc.ClearCancel();
        doc.LockProgress();
        doc.SetFinished(finished);
        doc.UnlockProgress();
    };
    CDocJobPoller poller(doc);
    return RunOnWorker(
        setFinished, [&poller] { return poller.IsFinished(); }, [&] { return job(doc); },
        WaitThrough(view, poller), [&] {
            if (view) view->Show(title, poller);
        });
}

int RunArchiveJob(CZipNotification& notification, const std::function<int()>& job,
                  IArchiveProgressView* view) {
    CArchiveJobPoller poller(notification);
    return RunOnWorker([&notification](bool done) { notification.SetDone(done); },
                       [&notification] { return notification.IsDone(); }, job,
                       WaitThrough(view, poller), [&] {
                           if (view) view->Show(poller);
                       });
}

int RunArchiveJob(CMcDoc& doc, const McDocJob& job, IArchiveProgressView* view) {
    return RunArchiveJob(doc.GetZipNotification(), [&] { return job(doc); }, view);
}

int SearchPackagesJob(CMcDoc& doc) {
    doc.SearchPackages();
    return 0;
}
