// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The two progress dialogs that a running job shows: "Working ..." for
// document jobs (the package search) and "Compressing ..." for archive
// jobs, with a Cancel button. Each polls the job every 100 ms from a timer
// and closes when the job has ended (or, for an archive job, on Cancel).
#pragma once

#include <QString>
#include <cstdint>

#include "project/Job.h"
#include "ui/McFormDialog.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// Counter text: "999", "1.9K", "999.9K", "123.4M" (K = 1000, M = 1000000).
QString FormatCount(std::uint32_t value);

class TMcDocProgressDialog : public TMcFormDialog {
    Q_OBJECT
public:
    TMcDocProgressDialog(const QString& title, CDocJobPoller& poller, QWidget* parent = nullptr);
    // One poll: closes when the job has finished, else shows its progress.
    void Poll();

protected:
    // Escape and the window manager's close ask the job to stop, as Cancel
    // does; the dialog closes once the job has ended.
    void reject() override;

private:
    CDocJobPoller& poller_;
    QLabel* message_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    QTimer* timer_;
};

class TMcZipProgressDialog : public TMcFormDialog {
    Q_OBJECT
public:
    explicit TMcZipProgressDialog(CArchiveJobPoller& poller, QWidget* parent = nullptr);
    // One poll: closes after a cancel or when the job is done, else shows
    // its progress.
    void Poll();

protected:
    // Escape and the window manager's close ask to cancel, as the button does.
    void reject() override;

private:
    CArchiveJobPoller& poller_;
    QLabel* task_;
    QLabel* fileName_;
    QLabel* counters_[6];
    QProgressBar* bar_;
    QTimer* timer_;
    bool cancelled_ = false;
};

// The views the job runner shows while a job runs: the dialogs, modally.
// Before a dialog opens they wait with the event loop running (user input
// held back), so that a short job never freezes the window.
class CMcDocProgressView : public IDocProgressView {
public:
    void Wait(CJobPoller& poller, std::chrono::milliseconds time) override;
    void Show(const std::string& title, CDocJobPoller& poller) override;
};

class CMcArchiveProgressView : public IArchiveProgressView {
public:
    void Wait(CJobPoller& poller, std::chrono::milliseconds time) override;
    void Show(CArchiveJobPoller& poller) override;
};
