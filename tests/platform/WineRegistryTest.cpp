// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/WineRegistry.h"

#include <filesystem>

using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

const char* const kSystemReg =
    "WINE REGISTRY Version 2\r\n"
    ";; All keys relative to \\\\Machine\r\n"
    "\r\n"
    "[Software\\\\Unreal Technology\\\\Installed Apps\\\\UT2003] 1234567890\r\n"
    "#time=1d2a3b4c5d6e7f8\r\n"
    "\"Folder\"=\"C:\\\\UT2003\"\r\n"
    "\"Version\"=dword:00000001\r\n"
    "\r\n"
    "[Software\\\\Other] 1234567890\r\n"
    "\"Folder\"=\"C:\\\\Wrong\"\r\n"
    "[Software\\\\Quoted] 1\n"
    "\"Name\"=\"say \\\"hi\\\" \\x00e9\"\n";

}  // namespace

TEST(WineRegistry, ReadsStringValuesIgnoringCase) {
    TempDir prefix;
    WriteFile(prefix / "system.reg", kSystemReg);
    CWineRegistry registry(prefix.Path().string());

    struct Case {
        const char* key;
        const char* value;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"SOFTWARE\\Unreal Technology\\Installed Apps\\UT2003", "Folder", "C:\\UT2003"},
        {"\\software\\unreal technology\\installed apps\\ut2003", "FOLDER", "C:\\UT2003"},
        {"SOFTWARE\\Unreal Technology\\Installed Apps\\UT2003", "Version", std::nullopt},
        {"SOFTWARE\\Unreal Technology\\Installed Apps\\UnrealTournament", "Folder", std::nullopt},
        {"Software\\Quoted", "Name", "say \"hi\" \xC3\xA9"},
    };
    for (const Case& c : cases) EXPECT_EQ(registry.GetLocalMachineString(c.key, c.value), c.expected) << c.key;

    // No registry at all is no error.
    CWineRegistry empty((prefix / "none").string());
    EXPECT_FALSE(empty.GetLocalMachineString("Software\\Quoted", "Name"));
}

TEST(WineRegistry, MapsWindowsPathsIntoThePrefix) {
    TempDir prefix;
    const std::string p = prefix.Path().string();
    CWineRegistry registry(p);
    EXPECT_EQ(registry.MapWindowsPath("C:\\Games\\UT2003"), p + "/drive_c/Games/UT2003");
    EXPECT_EQ(registry.MapWindowsPath("c:UT"), p + "/drive_c/UT");
    EXPECT_EQ(registry.MapWindowsPath("D:\\UT"), p + "/dosdevices/d:/UT");
    EXPECT_EQ(registry.MapWindowsPath("\\\\server\\share"), "//server/share");

    std::filesystem::create_directories(prefix / "dosdevices");
    std::filesystem::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
    EXPECT_EQ(registry.MapWindowsPath("C:\\UT"), p + "/dosdevices/c:/UT");
}

TEST(WineRegistry, PrefixComesFromTheEnvironment) {
    const char* saved = std::getenv("WINEPREFIX");
    const std::string restore = saved ? saved : "";
    ::setenv("WINEPREFIX", "/opt/prefix", 1);
    EXPECT_EQ(CWineRegistry().GetPrefix(), "/opt/prefix");
    ::setenv("WINEPREFIX", "", 1);
    const char* home = std::getenv("HOME");
    EXPECT_EQ(CWineRegistry().GetPrefix(), home && *home ? std::string(home) + "/.wine" : "");
    if (saved)
        ::setenv("WINEPREFIX", restore.c_str(), 1);
    else
        ::unsetenv("WINEPREFIX");
}
