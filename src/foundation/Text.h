// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Text helpers for 8-bit texts. Case folding touches ASCII 'A'..'Z' only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A new owned copy; nothing in, nothing out; "" gives "".
std::optional<std::string> StrDup(const char* text);

// Folds 'A'..'Z' to lower case in place; other bytes stay.
std::string& StrLower(std::string& text);
char* StrLower(char* text);
std::string StrLowerCopy(std::string_view text);

// Trimming: leading bytes 1..32 and trailing bytes 0..32 (as signed bytes,
// so 128..255 are never removed).
void TrimLeft(std::string& text);
void TrimRight(std::string& text);
void Trim(std::string& text);
void TrimLeft(char* text);
void TrimRight(char* text);
void Trim(char* text);
std::string TrimCopy(std::string_view text);

// The lines of a text whose lines end in a line feed (the feeds left out);
// a final line feed opens no further line, so "" has no lines.
std::vector<std::string_view> SplitLines(std::string_view text);

// The text with every occurrence of from replaced by to; an empty from
// changes nothing.
std::string StrReplaceAll(std::string text, std::string_view from, std::string_view to);

// Case-insensitive comparison returning -1, 0 or 1; nullptr sorts first.
int StrCmpNoCase(const char* a, const char* b);
int StrCmpNoCase(std::string_view a, std::string_view b);
// Compares at most n bytes, ignoring case.
int StrNCmpNoCase(std::string_view a, std::string_view b, std::size_t n);
inline bool StrEqualNoCase(std::string_view a, std::string_view b) { return StrCmpNoCase(a, b) == 0; }
// Whether text starts with prefix, ignoring case.
bool StrStartsNoCase(std::string_view text, std::string_view prefix);
// Whether text ends with suffix, ignoring case.
bool StrEndsNoCase(std::string_view text, std::string_view suffix);

// Bounded copy: the source whole when shorter than capacity, else its
// first capacity-1 bytes and a terminating 0. Capacity 0 copies nothing.
char* StrCopyN(char* dest, std::size_t capacity, const char* src);

// "%d"-style decimal; atol-style parsing (leading blanks, sign, digits).
std::string IntToStr(long long value);
long AtoL(std::string_view text);

// Little-endian values to host order.
inline std::uint16_t LeToHost16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LeToHost32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline float LeToHostFloat(const unsigned char* p) {
    std::uint32_t bits = LeToHost32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
inline void HostToLe16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void HostToLe32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
