// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include "foundation/CodePage.h"

// Checks the recognition of UTF-8 and the conversion between it and Windows-1252, with texts given
// as raw bytes. The way to UTF-8 accepts every byte from 1 to 255, while the way back gives
// nullopt for a character that Windows-1252 lacks and for input that is not UTF-8.
TEST(CodePage, Utf8Validity) {
    struct Case {
        const char* text;
        bool utf8;
    };
    const Case cases[] = {
        {"", true},
        {"plain ASCII", true},
        {"Dvo\xC5\x99\xC3\xA1k", true},  // Dvořák
        {"\xE2\x82\xAC 5", true},        // €
        {"\xF0\x9F\x8E\xAE", true},      // a four-byte character
        {"Zo\xEB", false},               // Windows-1252 ë
        {"\xC0\xAF", false},             // overlong '/'
        {"\xED\xA0\x80", false},         // a surrogate
        {"\xF4\x90\x80\x80", false},     // beyond U+10FFFF
        {"\xE2\x82", false},             // cut short
        {"\x80", false},                 // a lone continuation byte
    };
    for (const Case& c : cases) EXPECT_EQ(IsUtf8(c.text), c.utf8) << c.text;
}

TEST(CodePage, Windows1252BothWays) {
    struct Case {
        const char* cp1252;
        const char* utf8;
    };
    const Case cases[] = {
        {"Zo\xEB", "Zo\xC3\xAB"},                // ë
        {"\x80 \x9F", "\xE2\x82\xAC \xC5\xB8"},  // € Ÿ
        {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
        {"\x8D", "\xC2\x8D"},  // unassigned: its control character
        {"\xFF", "\xC3\xBF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.cp1252;
        EXPECT_EQ(Utf8ToCp1252(c.utf8), std::optional<std::string>(c.cp1252)) << c.utf8;
    }
    // Every byte comes back.
    std::string all;
    // Includes the bytes Windows-1252 leaves unassigned, which survive only because they pass
    // through as control characters.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(CodePage, CharactersBeyondWindows1252) {
    std::string missing;
    EXPECT_EQ(Utf8ToCp1252("Dvo\xC5\x99\xC3\xA1k", &missing), std::nullopt);
    // The whole UTF-8 sequence of the character that stopped the conversion, not just its first
    // byte.
    EXPECT_EQ(missing, "\xC5\x99");  // ř
    EXPECT_EQ(Utf8ToCp1252("\xCE\xA9", &missing), std::nullopt);
    EXPECT_EQ(missing, "\xCE\xA9");                             // Ω
    EXPECT_EQ(Utf8ToCp1252("Zo\xEB", &missing), std::nullopt);  // not UTF-8 at all
    EXPECT_EQ(AnyToUtf8("Zo\xEB"), "Zo\xC3\xAB");
    // Text that is already UTF-8 must stay as it is; converting it again would turn each of the
    // two bytes of ë into a character.
    EXPECT_EQ(AnyToUtf8("Zo\xC3\xAB"), "Zo\xC3\xAB");
}
