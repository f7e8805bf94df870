// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Multi-line texts in the project file: one item per line, all with the
// same key, each value "-" followed by the line, so that empty lines and
// leading blanks survive the INI reader's trimming.
#pragma once

#include <string>
#include <string_view>

class CWinIniFile;
class CWinIniSection;

// Appends one item per line of text; a final line end adds no empty line.
void WriteIniLines(CWinIniSection& section, std::string_view key, std::string_view text);
// Rebuilds the text from the items of that key in every section of that
// name whose value starts with "-": each line followed by a line end.
std::string ReadIniLines(const CWinIniFile& ini, std::string_view section, std::string_view key);
