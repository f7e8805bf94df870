// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// An error message as the user sees it. A CError's message names the
// functions it passed through ("CUnFile::Setup : /m/DM-X.unr : Not an Unreal
// package"); the user is shown the innermost file and the reason only.
#pragma once

#include <string>
#include <vector>

// The parts of the message (split at " : ") without the function names,
// from the innermost file on: a write error inside the input being read
// names the file written.
std::vector<std::string> UserMessageParts(const std::string& message);
// Those parts joined by ": ".
std::string UserMessage(const std::string& message);
