// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "TerminalProgress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <iostream>

#include "CliText.h"
#include "archive/ZipNotification.h"

namespace {

constexpr std::size_t kBarWidth = 20;
constexpr const char* kEllipsis = "...";

std::string Count(std::int64_t n) {
    return CZipNotification::FormatCount(static_cast<std::uint32_t>(n));
}

std::string Pair(std::int64_t done, std::int64_t total) {
    return Count(done) + "/" + Count(total);
}

// A bar for done out of total; more than total shows full, no total empty.
std::string Bar(std::int64_t done, std::int64_t total) {
    std::size_t filled = 0;
    if (total > 0 && done > 0)
        filled = static_cast<std::size_t>(std::min<std::int64_t>(done, total) * kBarWidth / total);
    return "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '-') + "]";
}

// head, the subject, the counters and the bar in one line of at most width
// columns. What gives way, in turn: the subject (its start is cut, then it
// goes), the bar, the head's end. The counters are never cut.
std::string Fit(const std::string& head, const std::string& rawSubject, const std::string& counters,
                const std::string& bar, std::size_t width) {
    // The subject may come from a package: no control character reaches the terminal.
    const std::string subject = CliPrintable(rawSubject);
    const std::string tail = counters + " " + bar;
    std::string line = head + "  " + subject + "  " + tail;
    if (width == 0 || line.size() <= width) return line;
    const std::size_t fixed = head.size() + tail.size() + 4;
    const std::size_t ellipsis = std::char_traits<char>::length(kEllipsis);
    if (fixed + ellipsis < width) {
        std::size_t start = subject.size() - (width - fixed - ellipsis);
        // Never start inside a UTF-8 sequence.
        while (start < subject.size() && (static_cast<unsigned char>(subject[start]) & 0xC0) == 0x80) ++start;
        return head + "  " + kEllipsis + subject.substr(start) + "  " + tail;
    }
    for (const std::string& shorter : {head + "  " + tail, head + "  " + counters})
        if (shorter.size() <= width) return shorter;
    if (counters.size() + 2 < width) return head.substr(0, width - counters.size() - 2) + "  " + counters;
    return counters;
}

}  // namespace

CTerminalProgress::CTerminalProgress(std::ostream& out, bool isTerminal, bool force, std::size_t width)
    : out_(out), isTerminal_(isTerminal), force_(force), width_(isTerminal ? width : 0) {}

namespace {
bool neverDraw = false;
}  // namespace

void CTerminalProgress::SetNeverDraw(bool never) {
    neverDraw = never;
}

CTerminalProgress CTerminalProgress::ForStandardError(bool force) {
    if (neverDraw) return CTerminalProgress(std::cerr, false, false, 0);
    const bool tty = ::isatty(STDERR_FILENO) == 1;
    std::size_t width = 80;
    struct winsize ws {};
    if (tty && ::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) width = ws.ws_col;
    // Writing into the last column makes some terminals wrap.
    return CTerminalProgress(std::cerr, tty, force, width > 1 ? width - 1 : width);
}

std::string CTerminalProgress::DocLine(const std::string& title, const SMcDocProgress& p, std::size_t width) {
    return Fit(title, p.text, Pair(p.position, p.total), Bar(p.position, p.total), width);
}

std::string CTerminalProgress::ArchiveLine(const SMcArchiveProgress& p, std::size_t width) {
    // The bar counts kilobytes, as the window's dialog does.
    const std::string counters = "files " + Pair(p.filesDone, p.totalFiles) + "  file " +
                                 Pair(p.fileBytesDone, p.fileBytes) + "  total " +
                                 Pair(p.totalBytesDone, p.totalBytes);
    return Fit(p.task, p.fileName, counters, Bar(p.totalBytesDone / 1024, p.totalBytes / 1024), width);
}

void CTerminalProgress::Draw(const std::string& line) {
    if (!Draws() || (drawn_ && line == last_)) return;
    if (isTerminal_)
        out_ << '\r' << line << "\x1b[K";
    else
        out_ << line << '\n';
    out_.flush();
    last_ = line;
    drawn_ = true;
}

void CTerminalProgress::End() {
    if (isTerminal_ && drawn_) out_ << "\r\x1b[K" << std::flush;
    drawn_ = false;
    last_.clear();
}

template <typename Poller, typename MakeLine>
void CTerminalProgress::Follow(Poller& poller, MakeLine makeLine) {
    while (!poller.IsFinished()) {
        Draw(makeLine(poller.Read()));
        CJobPoller::Pause();
    }
    End();
}

void CTerminalProgress::Show(const std::string& title, CDocJobPoller& poller) {
    Follow(poller, [&](const SMcDocProgress& p) { return DocLine(title, p, width_); });
}

void CTerminalProgress::Show(CArchiveJobPoller& poller) {
    Follow(poller, [&](const SMcArchiveProgress& p) { return ArchiveLine(p, width_); });
}
