// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "foundation/CodePage.h"

#include <array>
#include <cstdint>

namespace {

// Code points of the bytes 0x80..0x9F; the rest of the upper half equals
// its code point.
constexpr std::array<char32_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes the shortest form. Above 0x7F the lead byte shows the length and each later byte carries
// six bits under 0x80: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Decodes the character at pos and moves pos past it; nothing when the
// bytes there are not well-formed UTF-8.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads without a check, so callers must pass a pos inside the text.
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    // C0 and C1 are left out because they could only start overlong forms of ASCII, and leads
    // above F4 because they would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    // Checked before the loop so that a character cut off by the end of the text is not read past
    // it.
    if (text.size() - pos < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    // Rejects overlong forms, values beyond Unicode and surrogates. E0 80 80, for example, decodes
    // to 0, below the least value 0x800 for three bytes.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    // Moved only on success; after a failure pos still marks the bad character.
    pos += length;
    return code;
}

}  // namespace

// Length in bytes of the character at pos, or 0 when pos is at or past the end or the bytes are
// malformed. It advances a copy, so the difference is the length.
std::size_t Utf8Length(std::string_view text, std::size_t pos) {
    std::size_t end = pos;
    return pos < text.size() && NextUtf8(text, end) ? end - pos : 0;
}

// Empty text counts as valid.
bool IsUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();)
        if (!NextUtf8(text, pos)) return false;
    return true;
}

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Only 0x80 to 0x9F need the table: byte 0x93 is index 19, U+201C. Each byte has a code
        // point, so this direction cannot fail.
        AppendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : char32_t{byte});
    }
    return out;
}

std::optional<std::string> Utf8ToCp1252(std::string_view text, std::string* firstMissing) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const std::optional<char32_t> code = NextUtf8(text, pos);
        if (!code) {
            // Malformed input has no character to report, so the single byte where decoding failed
            // is given instead.
            if (firstMissing) firstMissing->assign(text.substr(start, 1));
            return std::nullopt;
        }
        // These code points equal their byte. U+0080 to U+009F are excluded and must be found in
        // the table: U+0081 is there, U+0080 is not.
        if (*code < 0x80 || (*code >= 0xA0 && *code <= 0xFF)) {
            out += static_cast<char>(*code);
            continue;
        }
        std::size_t found = 0;
        while (found < kHigh.size() && kHigh[found] != *code) ++found;
        if (found == kHigh.size()) {
            // Here the character was decoded, so pos is already past it and all its bytes are
            // reported.
            if (firstMissing) firstMissing->assign(text.substr(start, pos - start));
            return std::nullopt;
        }
        // The inverse of the lookup in Cp1252ToUtf8: U+20AC is found at index 0 and becomes byte
        // 0x80.
        out += static_cast<char>(0x80 + found);
    }
    return out;
}

// Decides for the text as a whole: one malformed sequence makes all of it read as CP1252, while
// bytes valid as UTF-8, such as C3 A9, are kept unchanged.
std::string AnyToUtf8(std::string_view text) {
    return IsUtf8(text) ? std::string(text) : Cp1252ToUtf8(text);
}
