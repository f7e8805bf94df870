// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// An error message as the user sees it. A CError's message names the
// functions it passed through ("CUnFile::Setup : /m/DM-X.unr : Not an Unreal
// package"); the user is shown the innermost file and the reason only.
#pragma once

#include <string>
#include <vector>

#include "foundation/Error.h"

// The parts of the message (split at " : ") without the function names,
// from the innermost file on: a write error inside the input being read
// names the file written.
std::vector<std::string> UserMessageParts(const std::string& message);
// Those parts joined by ": ".
std::string UserMessage(const std::string& message);

// The same for an error: a part it marks as its file is kept whole,
// whatever it holds, and is a file to start from wherever it stands; the
// rest of its text is read as above (an error that marks no file gives
// what its message gives).
std::vector<std::string> UserMessageParts(const CError& error);
std::string UserMessage(const CError& error);
// The innermost reason of an error, without the file or anything else it
// names: the marked reason when the error marks a file, else the message's
// last part once the function names are gone.
std::string UserReason(const CError& error);
std::string UserReason(const std::string& message);
