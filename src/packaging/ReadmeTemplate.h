// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The readme template engine: fills the project's readme template with the
// author settings, the map's level information and the clock, and names the
// readme file of a release.
//
// Placeholders are HTML comments such as "<!--?Author-->", matched ignoring
// case. The template's own text gets CR LF line ends; values are inserted
// as they stand, except the map's enter text, which is broken into lines.
//
// Nothing (std::nullopt) and an empty text differ for the callers: nothing
// means "no readme" or "no name", and the engine never returns an empty text.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

class CMcDoc;

// The filled template, or nothing when it would be empty.
std::optional<std::string> MakeReadme(const CMcDoc& doc);

// The readme's file name by the "Naming" setting (0 Auto: the map's base
// name, 1 None, 2 Manual: the "FileName" setting) with ".html" or ".txt";
// nothing for None, for Auto without a map, for an empty manual name and
// for any other setting.
std::optional<std::string> MakeReadmeFileName(const CMcDoc& doc);

// text extended by the map's level title. Nothing in and no title (no map,
// an empty title, or a map that cannot be read) gives nothing.
std::optional<std::string> AppendGameTitle(const CMcDoc& doc, std::optional<std::string> text);

// text extended by value; an empty value changes nothing (nothing stays
// nothing), a value appended to nothing becomes a copy of the value.
std::optional<std::string> AppendText(std::optional<std::string> text, std::string_view value);

// A time as the readme shows it, in local time: "Sun Jan 05 14:03:07 2003".
std::string FormatReadmeDate(std::time_t time);

// The enter text broken into lines: after each run of at least 70
// characters, at the next blank (byte 1..32), which is replaced by CR LF.
// Texts shorter than 80 characters stay whole.
std::string WrapEnterText(std::string_view text);
