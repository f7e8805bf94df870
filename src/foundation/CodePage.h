// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The two 8-bit encodings the program meets. Project texts, readmes and
// comments are UTF-8 (the code page of a Linux desktop); packages made by the
// games and project files written on Windows hold Windows-1252 texts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The length of the well-formed UTF-8 character at pos (1 to 4), or 0 when
// the bytes there are not one.
std::size_t Utf8Length(std::string_view text, std::size_t pos);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or code points above U+10FFFF).
bool IsUtf8(std::string_view text);

// Windows-1252 bytes as UTF-8. The five bytes that code page leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of
// the same value, as Windows itself maps them, so every byte round-trips.
std::string Cp1252ToUtf8(std::string_view text);

// UTF-8 as Windows-1252 bytes; nothing when a character has no byte there
// (or the text is not UTF-8). firstMissing, when given, receives the first
// such character as UTF-8.
std::optional<std::string> Utf8ToCp1252(std::string_view text, std::string* firstMissing = nullptr);

// A text that may be either: UTF-8 as it is, anything else read as
// Windows-1252.
std::string AnyToUtf8(std::string_view text);
