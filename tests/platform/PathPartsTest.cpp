// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include "platform/PathParts.h"

TEST(PathParts, SplitsByTheLastSlashAndTheLastDot) {
    struct Case {
        const char* path;
        const char* dir;
        const char* base;
        const char* ext;
    };
    const Case cases[] = {
        {"/games/ut/Maps/DM-X.unr", "/games/ut/Maps/", "DM-X", ".unr"},
        {"Maps/CTF.Face.ut2", "Maps/", "CTF.Face", ".ut2"},
        {"Core.u", "", "Core", ".u"},
        {"/a.b/README", "/a.b/", "README", ""},
        {"/games/ut/", "/games/ut/", "", ""},
        {".hidden", "", "", ".hidden"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        CPathParts parts(c.path);
        EXPECT_EQ(parts.GetDrive(), "") << c.path;
        EXPECT_EQ(parts.GetDir(), c.dir) << c.path;
        EXPECT_EQ(parts.GetBase(), c.base) << c.path;
        EXPECT_EQ(parts.GetExt(), c.ext) << c.path;
        EXPECT_EQ(parts.GetNameExt(), std::string(c.base) + c.ext) << c.path;
    }
}
