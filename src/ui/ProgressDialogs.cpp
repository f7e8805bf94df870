// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/ProgressDialogs.h"

#include <QEventLoop>
#include <QGridLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/DialogWrappers.h"
#include "ui/UiControls.h"

namespace {

TMcPanel* BoldPanel(const QString& objectName, QWidget* parent, Qt::Alignment alignment) {
    auto* panel = new TMcPanel(objectName, parent, alignment);
    QFont bold = panel->font();
    bold.setBold(true);
    panel->setFont(bold);
    return panel;
}

QProgressBar* MakeBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName("ProgressBar");
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

// The platform bar ignores a position outside its range: show it clamped.
void SetBar(QProgressBar* bar, std::int64_t maximum, std::int64_t position) {
    const auto top = static_cast<int>(std::max<std::int64_t>(maximum, 0));
    bar->setRange(0, top);
    bar->setValue(static_cast<int>(std::clamp<std::int64_t>(position, 0, top)));
}

QTimer* StartPolling(QDialog* dialog, const std::function<void()>& poll) {
    auto* timer = new QTimer(dialog);
    timer->setInterval(kJobPollInterval);
    QObject::connect(timer, &QTimer::timeout, dialog, poll);
    timer->start();
    return timer;
}

}  // namespace

QString FormatCount(std::uint32_t value) {
    if (value < 1000) return QString::number(value);
    if (value < 1000000) return QString("%1.%2K").arg(value / 1000).arg((value % 1000) / 100);
    return QString("%1.%2M").arg(value / 1000000).arg((value % 1000000) / 100000);
}

// ---- Working ... ----

TMcDocProgressDialog::TMcDocProgressDialog(const QString& title, CDocJobPoller& poller, QWidget* parent)
    : TMcFormDialog("Working ...", QSize(400, 150), false, parent),
      poller_(poller),
      message_(BoldPanel("DocMessagePanel", this, Qt::AlignRight | Qt::AlignVCenter)),
      bar_(MakeBar(this)),
      cancel_(new QPushButton("Cancel", this)) {
    QLabel* top = BoldPanel("TopMessagePanel", this, Qt::AlignLeft | Qt::AlignVCenter);
    top->setText(title);
    cancel_->setObjectName("CancelButton");
    connect(cancel_, &QPushButton::clicked, this, &TMcDocProgressDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(message_);
    layout->addStretch();
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    timer_ = StartPolling(this, [this] { Poll(); });
}

void TMcDocProgressDialog::reject() {
    // What the job did until now stays; the next poll closes the dialog
    // once it has stopped.
    poller_.Cancel();
    cancel_->setEnabled(false);
}

void TMcDocProgressDialog::Poll() {
    if (poller_.IsFinished()) {
        timer_->stop();
        done(QDialog::Accepted);
        return;
    }
    const SMcDocProgress progress = poller_.Read();
    message_->setText(PathToQ(progress.text));
    SetBar(bar_, progress.total, progress.position);
}

// ---- Compressing ... ----

TMcZipProgressDialog::TMcZipProgressDialog(CArchiveJobPoller& poller, QWidget* parent)
    : TMcFormDialog("Compressing ...", QSize(400, 200), false, parent),
      poller_(poller),
      task_(new TMcPanel("TaskPanel", this)),
      fileName_(new TMcPanel("FileNamePanel", this, Qt::AlignRight | Qt::AlignVCenter)),
      bar_(MakeBar(this)) {
    static const char* const kRows[3] = {"Files", "File bytes", "Total bytes"};
    static const char* const kCounters[6] = {"TotalFilesPanel",    "FilesDonePanel",  "FileBytesPanel",
                                             "FileBytesDonePanel", "TotalBytesPanel", "TotalBytesDonePanel"};
    auto* grid = new QGridLayout;
    for (int row = 0; row < 3; ++row) {
        auto* label = new QLabel(kRows[row], this);
        label->setObjectName(QString("Panel%1").arg(7 + row));
        grid->addWidget(label, row, 0);
        for (int column = 0; column < 2; ++column) {
            auto* counter =
                new TMcPanel(kCounters[row * 2 + column], this, Qt::AlignRight | Qt::AlignVCenter);
            counter->setFont(FixedFont());
            counter->setText("0");
            counters_[row * 2 + column] = counter;
            grid->addWidget(counter, row, 1 + column);
        }
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("CancelButton");
    connect(cancel, &QPushButton::clicked, this, &TMcZipProgressDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(task_);
    layout->addWidget(fileName_);
    layout->addLayout(grid);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    timer_ = StartPolling(this, [this] { Poll(); });
}

void TMcZipProgressDialog::reject() {
    cancelled_ = true;
    poller_.Cancel();
}

void TMcZipProgressDialog::Poll() {
    if (poller_.IsFinished()) {
        timer_->stop();
        done(cancelled_ ? QDialog::Rejected : QDialog::Accepted);
        return;
    }
    const SMcArchiveProgress p = poller_.Read();
    task_->setText(ToQ(p.task));
    fileName_->setText(PathToQ(p.fileName));
    const std::uint32_t counts[6] = {static_cast<std::uint32_t>(p.totalFiles),
                                     static_cast<std::uint32_t>(p.filesDone),
                                     static_cast<std::uint32_t>(p.fileBytes),
                                     static_cast<std::uint32_t>(p.fileBytesDone),
                                     p.totalBytes,
                                     p.totalBytesDone};
    for (int i = 0; i < 6; ++i) counters_[i]->setText(FormatCount(counts[i]));
    SetBar(bar_, p.totalBytes / 1024, p.totalBytesDone / 1024);
}

// ---- Views ----

namespace {

// Runs the event loop, without user input, until the job has finished or
// time has passed.
void WaitDrawing(CJobPoller& poller, std::chrono::milliseconds time) {
    if (poller.IsFinished()) return;
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (poller.IsFinished()) loop.quit();
    });
    look.start(2);
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

void CMcDocProgressView::Wait(CJobPoller& poller, std::chrono::milliseconds time) {
    WaitDrawing(poller, time);
}

void CMcArchiveProgressView::Wait(CJobPoller& poller, std::chrono::milliseconds time) {
    WaitDrawing(poller, time);
}

void CMcDocProgressView::Show(const std::string& title, CDocJobPoller& poller) {
    TMcDocProgressDialog dialog(ToQ(title), poller, DialogParent());
    dialog.exec();
}

void CMcArchiveProgressView::Show(CArchiveJobPoller& poller) {
    TMcZipProgressDialog dialog(poller, DialogParent());
    dialog.exec();
}
