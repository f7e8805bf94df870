// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// How modcrate-cli shows texts it did not write itself: names and paths from
// packages and project files, and the messages of the core's errors.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "foundation/Error.h"

// The text with every control character shown as \xNN: the bytes 0x00 to
// 0x1F and 0x7F, the C1 controls (U+0080 to U+009F) in UTF-8, and the bytes
// 0x80 to 0x9F that are not part of a UTF-8 sequence. A terminal never sees
// an escape sequence it would obey; other bytes pass unchanged.
std::string CliPrintable(const std::string& text);

// The same for a text of lines: line feeds, tabs and the carriage return of
// a CR LF pair pass unchanged.
std::string CliPrintableText(const std::string& text);

// What the user is told of an error: the message without the names of the
// core's functions that wrapped it ("CUnFile::Setup : a.unr : Not an Unreal
// package" gives "a.unr: Not an Unreal package").
std::string CliUserMessage(const std::string& message);
// The same for an error, a file it marks shown whole.
std::string CliUserMessage(const CError& error);

// The innermost reason of an error, without the file or anything else it
// names ("CUnFile::Setup : a.unr : Not an Unreal package" gives "Not an
// Unreal package"): what JSON output gives beside the file's name.
std::string CliInnermostReason(const std::string& message);
std::string CliInnermostReason(const CError& error);

// Whether errors are shown whole (--verbose) or as CliUserMessage gives
// them; set once by main.
void CliSetVerbose(bool verbose);
// An error's message as the user is shown it: whole with --verbose, else
// its user's part; control characters escaped.
std::string CliErrorText(const std::string& message);
std::string CliErrorText(const CError& error);

// Tells the user of an error that ended a command: prefix (the program and
// command, "modcrate-cli zip: "), "warning: " for a Warning, and its text.
// The exit status: 0 for a Warning, 1 for a failure.
int CliReportError(std::ostream& err, const std::string& prefix, const CError& error);

// Whether an error's message names a file (or anything else) besides its
// reason: more than one part is left once the function names are gone.
bool CliMessageNamesSubject(const std::string& message);
bool CliMessageNamesSubject(const CError& error);

// Runs action; a CError whose message names nothing gets the file's name in
// front, marked as the error's file, so that every error says which file it
// concerns. Running out of memory, or any other failure, becomes
// CError::File(file, reason) likewise.
void CliAboutFile(const std::string& file, const std::function<void()>& action);

// "PATH: File exists[, note] (use --force to replace it)": how a command
// refuses a file that is there.
CError CliFileExists(const std::string& path, const std::string& note = {});
