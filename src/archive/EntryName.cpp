// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/EntryName.h"

#include <algorithm>
#include <string>

#include "foundation/CodePage.h"
#include "foundation/Error.h"

// Judges names by their text alone. After the checks at the front, the loop compares each
// component with "..", so "a/../b" fails while "a..b" passes. CheckEntryName turns a refusal into
// an exception.
bool IsSafeEntryName(std::string_view name) {
    if (name.empty()) return true;
    if (name.front() == '/' || name.front() == '\\') return false;
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (name.size() >= 2 && isLetter(name[0]) && name[1] == ':') return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find_first_of("/\\", start);
        if (name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start) == "..")
            return false;
        // Tested after the comparison, so the last component, as in "a/..", is checked too.
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

void CheckEntryName(std::string_view name) {
    if (!IsSafeEntryName(name)) throw CError("Unsafe name in archive: " + std::string(name));
}

bool IsUtf8EntryName(std::string_view name) {
    // Without the cast, a signed char holding 0xC3 would be negative and fail the comparison.
    const bool wide =
        std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return wide && IsUtf8(name);
}
