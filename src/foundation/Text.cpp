// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "foundation/Text.h"

#include <climits>
#include <cstdlib>

namespace {
inline char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline bool IsLeadBlank(char c) {
    auto s = static_cast<signed char>(c);
    return s >= 1 && s <= 32;
}
inline bool IsTrailBlank(char c) {
    auto s = static_cast<signed char>(c);
    return s >= 0 && s <= 32;
}
}  // namespace

std::optional<std::string> StrDup(const char* text) {
    if (!text) return std::nullopt;
    return std::string(text);
}

std::string& StrLower(std::string& text) {
    for (char& c : text) c = Fold(c);
    return text;
}

char* StrLower(char* text) {
    if (text)
        for (char* p = text; *p; ++p) *p = Fold(*p);
    return text;
}

std::string StrLowerCopy(std::string_view text) {
    std::string s(text);
    return StrLower(s);
}

void TrimLeft(std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && IsLeadBlank(text[i])) ++i;
    text.erase(0, i);
}

void TrimRight(std::string& text) {
    std::size_t n = text.size();
    while (n > 0 && IsTrailBlank(text[n - 1])) --n;
    text.resize(n);
}

void Trim(std::string& text) {
    TrimRight(text);
    TrimLeft(text);
}

void TrimLeft(char* text) {
    if (!text) return;
    char* p = text;
    while (*p && IsLeadBlank(*p)) ++p;
    if (p != text) std::memmove(text, p, std::strlen(p) + 1);
}

void TrimRight(char* text) {
    if (!text) return;
    std::size_t n = std::strlen(text);
    while (n > 0 && IsTrailBlank(text[n - 1])) text[--n] = 0;
}

void Trim(char* text) {
    TrimRight(text);
    TrimLeft(text);
}

std::string TrimCopy(std::string_view text) {
    std::string s(text);
    Trim(s);
    return s;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

int StrCmpNoCase(const char* a, const char* b) {
    if (!a && !b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    return StrCmpNoCase(std::string_view(a), std::string_view(b));
}

int StrCmpNoCase(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto ca = static_cast<signed char>(Fold(a[i]));
        auto cb = static_cast<signed char>(Fold(b[i]));
        if (ca != cb) return ca > cb ? 1 : -1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

int StrNCmpNoCase(std::string_view a, std::string_view b, std::size_t n) {
    return StrCmpNoCase(a.substr(0, n), b.substr(0, n));
}

bool StrStartsNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && StrCmpNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

bool StrEndsNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           StrCmpNoCase(text.substr(text.size() - suffix.size()), suffix) == 0;
}

char* StrCopyN(char* dest, std::size_t capacity, const char* src) {
    if (!dest || !src || capacity == 0) return dest;
    std::size_t len = std::strlen(src);
    if (len >= capacity) len = capacity - 1;
    std::memcpy(dest, src, len);
    dest[len] = 0;
    return dest;
}

std::string IntToStr(long long value) { return std::to_string(value); }

long AtoL(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    // A number out of range saturates, as the C library's conversion does.
    const unsigned long limit =
        neg ? 0UL - static_cast<unsigned long>(LONG_MIN) : static_cast<unsigned long>(LONG_MAX);
    unsigned long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        const auto digit = static_cast<unsigned long>(text[i] - '0');
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
        ++i;
    }
    return neg ? (value == limit ? LONG_MIN : -static_cast<long>(value)) : static_cast<long>(value);
}

std::string StrReplaceAll(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) return text;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
