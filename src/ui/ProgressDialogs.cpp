#include "ui/ProgressDialogs.h"

#include <QApplication>

QString FormatCount(std::uint32_t value) {
    if (value < 1000) return QString::number(value);
    if (value < 1000000) return QString("%1.%2K").arg(value / 1000).arg((value % 1000) / 100);
    return QString("%1.%2M").arg(value / 1000000).arg((value % 1000000) / 100000);
}

void CMcDocProgressView::Show(const std::string&, CDocJobPoller& poller) {
    while (!poller.IsFinished()) CJobPoller::Pause();
}

void CMcArchiveProgressView::Show(CArchiveJobPoller& poller) {
    while (!poller.IsFinished()) CJobPoller::Pause();
}
