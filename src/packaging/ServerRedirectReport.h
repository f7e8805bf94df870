// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The text of a server redirect run: one line per step and a summary, as
// modcrate-cli redirect prints them for a server folder and the window's
// Redirect page shows them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "packaging/ServerRedirect.h"

struct SMcServerReportStyle {
    // How a path is shown; the command line makes control characters printable.
    std::function<std::string(const std::string&)> path = [](const std::string& p) { return p; };
    // What a stale file's line adds: how to remove it.
    std::string staleHint = "--prune removes it";
    // How the message of a file that could not be read is shown.
    std::function<std::string(const std::string&)> error = [](const std::string& e) { return e; };
};

// "1 byte", "N bytes".
std::string BytesText(std::uint64_t count);

// "write OUT: package of N bytes (IN, new)" and so on; a kept file only in
// a dry run, where nothing is compressed yet.
std::vector<std::string> ServerStepLines(const SMcServerResult& result, bool dryRun,
                                         const SMcServerReportStyle& style = {});

// "FOLDER: 2 to write (60320 bytes of packages), 0 kept, 0 to remove" or
// "FOLDER: in step, 0 written, 3 kept, 0 removed".
std::string ServerSummaryLine(const std::string& folder, const SMcServerResult& result, bool dryRun,
                              const SMcServerReportStyle& style = {});

// What the choice of packages warns of: names no package answers, files
// that are no package, a server without packages of its own.
std::vector<std::string> ServerSetWarnings(const SMcServerSet& set, const SMcServerReportStyle& style = {});
