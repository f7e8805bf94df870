// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The terminal's progress view for background jobs: one line on standard
// error, redrawn in place while the job runs and erased when it ends.
//
// The line holds the job's title (or an archive job's task), what it works
// on (cut from the left to fit the terminal, control characters escaped),
// the counters and a bar; the counters are never cut. When
// the stream is not a terminal nothing is drawn, unless drawing is forced;
// a forced view on a plain stream writes each changed line once, ending it
// with a line feed.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

#include "project/Job.h"

class CTerminalProgress : public IDocProgressView, public IArchiveProgressView {
public:
    // width: the columns available on a terminal (0: no limit).
    CTerminalProgress(std::ostream& out, bool isTerminal, bool force, std::size_t width);
    // The view on standard error, sized to the terminal; nothing is drawn
    // after SetNeverDraw (--no-progress), forced or not.
    static CTerminalProgress ForStandardError(bool force);
    static void SetNeverDraw(bool never);

    void Show(const std::string& title, CDocJobPoller& poller) override;
    void Show(CArchiveJobPoller& poller) override;

    // The lines themselves; width 0 leaves them uncut.
    static std::string DocLine(const std::string& title, const SMcDocProgress& progress, std::size_t width);
    static std::string ArchiveLine(const SMcArchiveProgress& progress, std::size_t width);

private:
    bool Draws() const { return isTerminal_ || force_; }
    void Draw(const std::string& line);
    void End();
    template <typename Poller, typename MakeLine>
    void Follow(Poller& poller, MakeLine makeLine);

    std::ostream& out_;
    bool isTerminal_;
    bool force_;
    std::size_t width_;
    std::string last_;
    bool drawn_ = false;
};
