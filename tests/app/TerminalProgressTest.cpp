// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The terminal's progress line for background jobs.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "TerminalProgress.h"
#include "project/McDoc.h"

namespace {

using namespace std::chrono_literals;

TEST(TerminalProgressTest, DocLineShowsTitleSubjectCountersAndBar) {
    EXPECT_EQ(CTerminalProgress::DocLine("Searching for packages", {"/p/A.utx", 1, 4}, 0),
              "Searching for packages  /p/A.utx  1/4 [#####---------------]");
    // Counts in the short format; a position past the total fills the bar;
    // no total leaves it empty.
    EXPECT_EQ(CTerminalProgress::DocLine("T", {"x", 2500000, 1500}, 0),
              "T  x  2.5M/1.5K [####################]");
    EXPECT_EQ(CTerminalProgress::DocLine("T", {"", 0, 0}, 0), "T    0/0 [--------------------]");
}

TEST(TerminalProgressTest, LongSubjectsAreCutFromTheLeftToFitTheWidth) {
    const std::string path = "/a/very/long/folder/name/that/does/not/fit/Textures/Stone.utx";
    const std::string line = CTerminalProgress::DocLine("Search", {path, 3, 9}, 50);
    EXPECT_EQ(line.size(), 50u);
    EXPECT_EQ(line.rfind("Search  ...", 0), 0u);
    EXPECT_NE(line.find("Stone.utx  3/9 [######"), std::string::npos);
    // Narrower: the subject goes, then the bar, then the head's end; the
    // counters stay whole even when they alone are too wide.
    const struct {
        std::size_t width;
        std::string line;
    } narrow[] = {
        {34, "Search  3/9 [######--------------]"},
        {20, "Search  3/9"},
        {8, "Sea  3/9"},
        {2, "3/9"},
    };
    for (const auto& c : narrow)
        EXPECT_EQ(CTerminalProgress::DocLine("Search", {path, 3, 9}, c.width), c.line);
    // A name from a package cannot drive the terminal.
    EXPECT_EQ(CTerminalProgress::DocLine("T", {"A\x1b]0;x\x07.utx", 1, 1}, 0),
              "T  A\\x1B]0;x\\x07.utx  1/1 [####################]");
}

TEST(TerminalProgressTest, ArchiveLineShowsTheThreeCounterRows) {
    SMcArchiveProgress p;
    p.task = "Deflating";
    p.fileName = "Maps/DM-X.unr";
    p.totalFiles = 12;
    p.filesDone = 3;
    p.fileBytes = 150000;
    p.fileBytesDone = 16384;
    p.totalBytes = 4096000;
    p.totalBytesDone = 1024000;
    EXPECT_EQ(
        CTerminalProgress::ArchiveLine(p, 0),
        "Deflating  Maps/DM-X.unr  files 3/12  file 16.3K/150.0K  total 1.0M/4.0M [#####---------------]");
}

// Runs a search-like job long enough to be shown and returns what the view wrote.
std::string ShowRun(bool isTerminal, bool force) {
    CMcDoc doc;
    doc.SetProgressText("/p/A.utx");
    doc.SetProgressTotal(2);
    doc.SetProgressPosition(1);
    std::ostringstream out;
    CTerminalProgress view(out, isTerminal, force, 80);
    RunJob(
        doc,
        [](CMcDoc&) {
            std::this_thread::sleep_for(350ms);
            return 0;
        },
        "Searching for packages", &view);
    return out.str();
}

TEST(TerminalProgressTest, DrawsInPlaceOnATerminalAndOnlyWhenAsked) {
    const std::string line = "Searching for packages  /p/A.utx  1/2 [##########----------]";
    // Unchanged lines are not drawn again; the line is erased at the end.
    EXPECT_EQ(ShowRun(true, false), "\r" + line + "\x1b[K\r\x1b[K");
    EXPECT_EQ(ShowRun(false, false), "");
    EXPECT_EQ(ShowRun(false, true), line + "\n");
}

}  // namespace
