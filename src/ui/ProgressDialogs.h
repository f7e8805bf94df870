// The two progress dialogs that a running job shows: "Working ..." for
// document jobs (the package search) and "Compressing ..." for archive
// jobs, with a Cancel button. Each polls the job every 100 ms from a timer
// and closes when the job has ended (or, for an archive job, on Cancel).
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

#include "project/Job.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// Counter text: "999", "1.9K", "999.9K", "123.4M" (K = 1000, M = 1000000).
QString FormatCount(std::uint32_t value);

class TMcDocProgressDialog : public QDialog {
    Q_OBJECT
public:
    TMcDocProgressDialog(const QString& title, CDocJobPoller& poller, QWidget* parent = nullptr);
    // One poll: closes when the job has finished, else shows its progress.
    void Poll();

private:
    CDocJobPoller& poller_;
    QLabel* top_;
    QLabel* message_;
    QProgressBar* bar_;
    QTimer* timer_;
};

class TMcZipProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit TMcZipProgressDialog(CArchiveJobPoller& poller, QWidget* parent = nullptr);
    void Poll();

private:
    CArchiveJobPoller& poller_;
    QTimer* timer_;
};

// The views the job runner shows while a job runs.
class CMcDocProgressView : public IDocProgressView {
public:
    void Show(const std::string& title, CDocJobPoller& poller) override;
};

class CMcArchiveProgressView : public IArchiveProgressView {
public:
    void Show(CArchiveJobPoller& poller) override;
};
