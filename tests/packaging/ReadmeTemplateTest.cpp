// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <regex>

#include "PackageBuilder.h"
#include "ReleaseTestKit.h"
#include "packaging/ReadmeTemplate.h"
#include "platform/FileStatus.h"

using releasetest::AddInput;
using releasetest::MapBytes;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

const std::regex kDate(R"((Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) )"
                       R"(\d\d \d\d:\d\d:\d\d \d{4})");

std::string ThisYear() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return std::to_string(tm.tm_year + 1900);
}

class ReadmeTest : public ::testing::Test {
protected:
    ReadmeTest() {
        releasetest::AddStandardTypes(doc);
        doc.SetReadmeName("Ann");
        doc.SetReadmeEmail("ann@example.org");
        doc.SetReadmeWebsite("http://ann.example.org/");
    }
    std::optional<std::string> Fill(const std::string& text) {
        doc.SetReadmeText(text);
        return MakeReadme(doc);
    }
    std::string AddMap(const std::string& name, const std::string& title, const std::string& enterText) {
        const auto path = dir / name;
        AddInput(doc, path, MapBytes(title, enterText));
        return path.string();
    }

    TempDir dir;
    CMcDoc doc;
};

}  // namespace

TEST(AppendText, NothingStaysNothingUntilAValueComes) {
    EXPECT_EQ(AppendText(std::nullopt, ""), std::nullopt);
    EXPECT_EQ(AppendText(std::nullopt, "a"), "a");
    EXPECT_EQ(AppendText("x", ""), "x");
    EXPECT_EQ(AppendText("x", "y"), "xy");
}

TEST_F(ReadmeTest, FillsTheTemplateWithoutAMap) {
    const std::string year = ThisYear();
    const struct {
        std::string text;
        std::optional<std::string> expected;
    } cases[] = {
        {"", std::nullopt},
        {"<!--?MapFile--><!--?GameTitle--><!--?EnterText--><!--?FileDate--><!--?ReadmeFileName-->",
         std::nullopt},
        {"a\nb", "a\r\nb"},
        {"\n\n", "\r\n\r\n"},
        {"<!--?AUTHOR-->,<!--?author-->,<!--?AuThOr-->", "Ann,Ann,Ann"},
        {"<!--?Email--> <!--?Website-->", "ann@example.org http://ann.example.org/"},
        {"ends with <!--?", "ends with <!--?"},
        {"<!--?Nothing--> <!--?Author", "<!--?Nothing--> <!--?Author"},
        {"<!--?<!--?Year-->", "<!--?" + year},
        {"<!--?Year--><!--?year-->", year + year},
        {"<!-- ?Author--> <!--?Author -->", "<!-- ?Author--> <!--?Author -->"},
        {"[<!--?GameTitle-->|<!--?MapFile-->|<!--?FileDate-->]\n", "[||]\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Fill(c.text), c.expected) << c.text;
}

TEST_F(ReadmeTest, TakesTheMapValuesFromTheFirstMapInput) {
    const std::string enterText = std::string(75, 'e') + " " + std::string(24, 'f');
    AddInput(doc, dir / "Stuff.utx", "not a map");
    const std::string map = AddMap("DM-Foo.unr", "Foo Arena", enterText);
    AddMap("DM-Other.unr", "Other", "Other text");

    const auto status = CFileStatus::Query(map);
    ASSERT_TRUE(status);
    const auto readme =
        Fill("<!--?GameTitle-->|<!--?EnterText-->|<!--?MapFile-->|<!--?FileDate-->|<!--?ReadmeFileName-->|");
    ASSERT_TRUE(readme);
    EXPECT_EQ(*readme, "Foo Arena|" + std::string(75, 'e') + "\r\n" + std::string(24, 'f') + "|DM-Foo.unr|" +
                           FormatReadmeDate(status->GetModified()) + "|DM-Foo.txt|");
    const auto today = Fill("<!--?Today-->");
    ASSERT_TRUE(today);
    EXPECT_TRUE(std::regex_match(*today, kDate)) << *today;
}

TEST_F(ReadmeTest, AMapThatCannotBeReadGivesNoLevelValues) {
    for (const std::string& bytes :
         {std::string("garbage, not a package"), testsupport::PackageBuilder(69).Build()}) {
        CMcDoc fresh;
        releasetest::AddStandardTypes(fresh);
        WriteFile(dir / "DM-Bad.unr", bytes);
        fresh.AddInput((dir / "DM-Bad.unr").string());
        fresh.SetReadmeText("[<!--?GameTitle-->|<!--?EnterText-->|<!--?MapFile-->]");
        EXPECT_EQ(MakeReadme(fresh), "[||DM-Bad.unr]");
        EXPECT_EQ(AppendGameTitle(fresh, std::nullopt), std::nullopt);
    }
}

TEST_F(ReadmeTest, AppendGameTitle) {
    EXPECT_EQ(AppendGameTitle(doc, "x"), "x");  // no map
    AddMap("DM-Untitled.unr", "", "");
    EXPECT_EQ(AppendGameTitle(doc, std::nullopt), std::nullopt);

    CMcDoc titled;
    releasetest::AddStandardTypes(titled);
    AddInput(titled, dir / "DM-Foo.unr", MapBytes("Foo Arena", ""));
    EXPECT_EQ(AppendGameTitle(titled, std::nullopt), "Foo Arena");
    EXPECT_EQ(AppendGameTitle(titled, "Map: "), "Map: Foo Arena");
}

TEST(WrapEnterText, BreaksAtTheFirstBlankFromThe71stCharacter) {
    const std::string a70(70, 'a');
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {std::string(79, 'a'), std::string(79, 'a')},
        {"a b" + std::string(77, 'c'), "a b" + std::string(77, 'c')},  // 80, no blank after the 70th
        {std::string(75, 'a') + " " + std::string(24, 'b'),
         std::string(75, 'a') + "\r\n" + std::string(24, 'b')},
        {std::string(69, 'a') + " " + std::string(15, 'b') + " " + std::string(14, 'c'),
         std::string(69, 'a') + " " + std::string(15, 'b') + "\r\n" + std::string(14, 'c')},
        {a70 + "\t" + std::string(9, 'b'), a70 + "\r\n" + std::string(9, 'b')},
        {a70 + "\xA0" + std::string(9, 'b'), a70 + "\xA0" + std::string(9, 'b')},
        {std::string(80, 'a') + " " + std::string(80, 'b') + " " + std::string(80, 'c'),
         std::string(80, 'a') + "\r\n" + std::string(80, 'b') + "\r\n" + std::string(80, 'c')},
        {"one\ntwo" + std::string(70, 'x') + " tail", "one\r\ntwo" + std::string(70, 'x') + "\r\ntail"},
    };
    for (const auto& c : cases) EXPECT_EQ(WrapEnterText(c.text), c.expected) << c.text;
}

TEST_F(ReadmeTest, NamesTheReadmeFile) {
    const struct {
        int naming;
        std::string fileName;
        bool html;
        bool withMap;
        std::optional<std::string> expected;
    } cases[] = {
        {0, "", false, true, "DM-Foo.txt"},        {0, "readme", true, true, "DM-Foo.html"},
        {0, "readme", false, false, std::nullopt}, {1, "readme", false, true, std::nullopt},
        {2, "readme", true, false, "readme.html"}, {2, "My Readme", false, true, "My Readme.txt"},
        {2, "", false, true, std::nullopt},        {3, "readme", false, true, std::nullopt},
    };
    CMcDoc withMap;
    releasetest::AddStandardTypes(withMap);
    AddInput(withMap, dir / "DM-Foo.unr", MapBytes("", ""));
    for (const auto& c : cases) {
        CMcDoc& d = c.withMap ? withMap : doc;
        d.SetReadmeNaming(c.naming);
        d.SetReadmeFileName(c.fileName);
        d.SetReadmeHtml(c.html);
        EXPECT_EQ(MakeReadmeFileName(d), c.expected) << c.naming << " '" << c.fileName << "' " << c.html;
    }
}

TEST(FormatReadmeDate, ZeroPadsTheDay) {
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(FormatReadmeDate(1041775387), "Sun Jan 05 14:03:07 2003");
    EXPECT_EQ(FormatReadmeDate(946631100), "Fri Dec 31 09:05:00 1999");
}

// However many map placeholders a template holds, a fill opens the map once.
TEST_F(ReadmeTest, ReadsTheMapOncePerFill) {
    const std::string map = AddMap("DM-Foo.unr", "Foo Arena", "Come in");
    const int watch = ::inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, map.c_str(), IN_OPEN), 0);
    std::string text;
    for (int i = 0; i < 20; ++i) text += "<!--?GameTitle--> <!--?EnterText-->\n";
    const auto readme = Fill(text);
    ASSERT_TRUE(readme);
    EXPECT_EQ(readme->substr(0, 20), "Foo Arena Come in\r\nF");
    int opens = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < got; at += static_cast<ssize_t>(sizeof(inotify_event) + reinterpret_cast<inotify_event*>(events + at)->len))
            ++opens;
    ::close(watch);
    EXPECT_EQ(opens, 1);
}
