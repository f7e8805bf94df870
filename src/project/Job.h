// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Background jobs: one worker thread per job and a progress view that the
// caller's thread shows while the job runs.
//
// The runner clears the job's finished flag, starts the worker, waits one
// poll interval and, when the job is still running by then, hands a poller to
// the front end's progress view. The view reads the shared state through the
// poller every poll interval until the poller reports that the job has
// finished; then it returns. Short jobs therefore show no view at all.
//
// Two kinds of job exist: document jobs (the package search), which report
// through the document's progress state, and archive jobs (the archive
// writers), which report through the document's CZipNotification. Each front
// end supplies only its views; the thread handling lives here.
//
// The runner always returns after the job has ended and its thread is gone.
// When the worker cannot be started the job does not run and nothing is
// shown. A failure that escapes the job function still ends the job (the
// finished flag is set) and is thrown again on the caller's thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

class CMcDoc;
class CZipNotification;

// The first wait of the runner and the pause between two polls of a view.
inline constexpr std::chrono::milliseconds kJobPollInterval{100};

// A document job's progress as the view shows it.
struct SMcDocProgress {
    std::string text;            // what the job works on now (the candidate path)
    std::int32_t position = 0;   // steps done; may pass the total
    std::int32_t total = 0;      // steps expected
};

// An archive job's progress as the view shows it.
struct SMcArchiveProgress {
    std::string task;
    std::string fileName;
    std::int32_t totalFiles = 0;
    std::int32_t filesDone = 0;
    std::int32_t fileBytes = 0;
    std::int32_t fileBytesDone = 0;
    std::uint32_t totalBytes = 0;
    std::uint32_t totalBytesDone = 0;
};

// What a view uses to follow a running job.
class CJobPoller {
public:
    virtual ~CJobPoller() = default;
    // Whether the view should close: the job has ended (or, for an archive
    // job, the user asked to cancel).
    virtual bool IsFinished() = 0;
    // Sleeps one poll interval (for views that poll in a loop of their own).
    static void Pause();
    // Waits until IsFinished or until time has passed, whichever comes
    // first, looking every few milliseconds.
    void WaitFor(std::chrono::milliseconds time);
};

class CDocJobPoller : public CJobPoller {
public:
    explicit CDocJobPoller(CMcDoc& doc) : doc_(doc) {}
    bool IsFinished() override;
    // The progress text, position and total, read together under the
    // document's progress lock.
    SMcDocProgress Read();
    // The view's cancel request: the job stops at its next look (the view
    // still waits until IsFinished).
    void Cancel();

private:
    CMcDoc& doc_;
};

class CArchiveJobPoller : public CJobPoller {
public:
    explicit CArchiveJobPoller(CZipNotification& notification) : notification_(notification) {}
    bool IsFinished() override;  // done or cancel
    SMcArchiveProgress Read();   // each field under the notification's lock
    void Cancel();               // the view's cancel request

private:
    CZipNotification& notification_;
};

// The front end's views. Show runs on the runner's thread and returns once
// the poller reports finished (or, for an archive view, after Cancel).
// Before Show, the runner gives the job kJobPollInterval through Wait: a
// job finished by then is never shown. A window's view waits with its
// event loop running, so that the window goes on drawing itself.
class IDocProgressView {
public:
    virtual ~IDocProgressView() = default;
    virtual void Wait(CJobPoller& poller, std::chrono::milliseconds time) { poller.WaitFor(time); }
    virtual void Show(const std::string& title, CDocJobPoller& poller) = 0;
};

class IArchiveProgressView {
public:
    virtual ~IArchiveProgressView() = default;
    virtual void Wait(CJobPoller& poller, std::chrono::milliseconds time) { poller.WaitFor(time); }
    virtual void Show(CArchiveJobPoller& poller) = 0;
};

// A job takes the document and returns 0 when it ends.
using McDocJob = std::function<int(CMcDoc&)>;

// Runs a document job; title names it in the view (the package search uses
// "Searching for packages"). view may be null: the runner then waits quietly.
// Returns the job's result, or -1 when the worker could not be started.
int RunJob(CMcDoc& doc, const McDocJob& job, const std::string& title, IDocProgressView* view);

// Runs an archive job, which reports through the document's notification.
int RunArchiveJob(CMcDoc& doc, const McDocJob& job, IArchiveProgressView* view);

// The same for a job that reports through any notification.
int RunArchiveJob(CZipNotification& notification, const std::function<int()>& job,
                  IArchiveProgressView* view);

// The package search as a document job: SearchPackages, then 0.
int SearchPackagesJob(CMcDoc& doc);

// The title of the package search's view.
inline constexpr const char* kSearchJobTitle = "Searching for packages";
