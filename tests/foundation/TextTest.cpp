// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include <climits>

#include "foundation/Text.h"

TEST(Text, Trimming) {
    std::string s = "ab \t\r\n";
    TrimRight(s);
    EXPECT_EQ(s, "ab");
    s = "\t ab";
    TrimLeft(s);
    EXPECT_EQ(s, "ab");
    s = "    ";
    Trim(s);
    EXPECT_EQ(s, "");
    s = "\xA0" "ab\xA0";
    Trim(s);
    EXPECT_EQ(s, "\xA0" "ab\xA0");
    char buf[] = "  x y \r\n";
    Trim(buf);
    EXPECT_STREQ(buf, "x y");
}

TEST(Text, CompareIgnoringCase) {
    EXPECT_EQ(StrCmpNoCase("abc", "ABD"), -1);
    EXPECT_EQ(StrCmpNoCase("abc", "ab"), 1);
    EXPECT_EQ(StrCmpNoCase("ABC", "abc"), 0);
    EXPECT_EQ(StrCmpNoCase(static_cast<const char*>(nullptr), nullptr), 0);
    EXPECT_EQ(StrCmpNoCase(nullptr, "a"), -1);
    EXPECT_EQ(StrCmpNoCase("a", nullptr), 1);
    // Bytes above 127 compare as signed bytes and are not folded.
    EXPECT_EQ(StrCmpNoCase("\xC4", "a"), -1);
    EXPECT_EQ(StrCmpNoCase("\xC4", "\xE4"), -1);
    EXPECT_TRUE(StrStartsNoCase("TRUE,x", "true,"));
    EXPECT_TRUE(StrEndsNoCase("Map.UNR", ".unr"));
}

TEST(Text, LowerFoldsAsciiOnly) {
    std::string s = "AbZ\xC4[";
    EXPECT_EQ(StrLower(s), "abz\xC4[");
}

TEST(Text, BoundedCopy) {
    char buf[8] = "zzzzzzz";
    EXPECT_STREQ(StrCopyN(buf, 4, "abcdef"), "abc");
    EXPECT_STREQ(StrCopyN(buf, 4, "ab"), "ab");
    EXPECT_STREQ(StrCopyN(buf, 0, "q"), "ab");
}

TEST(Text, AtoLReadsLeadingNumber) {
    EXPECT_EQ(AtoL("  -12x"), -12);
    EXPECT_EQ(AtoL("+7"), 7);
    EXPECT_EQ(AtoL("x1"), 0);
    EXPECT_EQ(AtoL(""), 0);
    // Out of range saturates.
    EXPECT_EQ(AtoL("9223372036854775807"), LONG_MAX);
    EXPECT_EQ(AtoL("9223372036854775808"), LONG_MAX);
    EXPECT_EQ(AtoL("99999999999999999999999"), LONG_MAX);
    EXPECT_EQ(AtoL("-9223372036854775808"), LONG_MIN);
    EXPECT_EQ(AtoL("-9223372036854775809"), LONG_MIN);
}

TEST(Text, SplitLinesEndsLinesAtLineFeeds) {
    using Lines = std::vector<std::string_view>;
    const struct {
        const char* text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\n\n b\r", {"a", "", " b\r"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}
