// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The lines that tell a server redirect run, with and without a dry run.
#include <gtest/gtest.h>

#include "packaging/ServerRedirectReport.h"

namespace {

SMcServerResult Result() {
    SMcServerResult r;
    r.steps = {
        {EMcServerAction::Write, "/r/New.u.uz", "/s/System/New.u", 5000, 2100, "new"},
        {EMcServerAction::Write, "/r/One.utx.uz", "/s/Textures/One.utx", 1, 0, ""},
        {EMcServerAction::Keep, "/r/DM-Old.unr.uz", "/s/Maps/DM-Old.unr", 9000, 1, ""},
        {EMcServerAction::Remove, "/r/Gone.u.uz", "", 0, 300, "package left the server"},
        {EMcServerAction::Stale, "/r/Left.u.uz", "", 0, 400, "package left the server"},
    };
    return r;
}

TEST(ServerRedirectReport, StepsAndSummary) {
    const struct {
        bool dryRun;
        std::vector<std::string> lines;
        std::string summary;
    } cases[] = {
        {true,
         {"write /r/New.u.uz: package of 5000 bytes (/s/System/New.u, new)",
          "write /r/One.utx.uz: package of 1 byte (/s/Textures/One.utx)", "keep /r/DM-Old.unr.uz: 1 byte",
          "remove /r/Gone.u.uz: 300 bytes (package left the server)",
          "stale /r/Left.u.uz: 400 bytes (package left the server; --prune removes it)"},
         "/r: 2 to write (5001 bytes of packages), 1 kept, 1 to remove, 1 stale"},
        // Written files tell what they were packed into; kept ones are only counted.
        {false,
         {"write /r/New.u.uz: 5000 bytes packed into 2100 bytes (/s/System/New.u, new)",
          "write /r/One.utx.uz: package of 1 byte (/s/Textures/One.utx)",
          "remove /r/Gone.u.uz: 300 bytes (package left the server)",
          "stale /r/Left.u.uz: 400 bytes (package left the server; --prune removes it)"},
         "/r: 2 written, 1 kept, 1 removed, 1 stale"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ServerStepLines(Result(), c.dryRun), c.lines) << c.dryRun;
        EXPECT_EQ(ServerSummaryLine("/r", Result(), c.dryRun), c.summary);
    }

    // Nothing to write or remove is in step; the style names the paths.
    SMcServerResult kept;
    kept.steps = {Result().steps[2]};
    SMcServerReportStyle style;
    style.path = [](const std::string& p) { return "<" + p + ">"; };
    style.staleHint = "not removed";
    EXPECT_EQ(ServerSummaryLine("/r", kept, false, style), "</r>: in step, 0 written, 1 kept, 0 removed");
    EXPECT_EQ(ServerStepLines(Result(), false, style).back(),
              "stale </r/Left.u.uz>: 400 bytes (package left the server; not removed)");
}

}  // namespace
