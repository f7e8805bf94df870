// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "TestSupport.h"
#include "foundation/NewFile.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
namespace fs = std::filesystem;

// Nothing that stands at the name is written: not a file, not a symbolic
// link to one, not a link that points nowhere (which would make its target).
TEST(NewFile, CreatesOnlyWhereNothingIs) {
    TempDir dir;
    WriteFile(dir / "victim", "keep");
    fs::create_symlink(dir / "victim", dir / "link");
    fs::create_symlink(dir / "absent", dir / "dangling");
    for (const char* name : {"victim", "link", "dangling"}) {
        errno = 0;
        EXPECT_EQ(CreateNewStream((dir / name).string()), nullptr) << name;
        EXPECT_EQ(errno, EEXIST) << name;
    }
    EXPECT_EQ(ReadFile(dir / "victim"), "keep");
    EXPECT_FALSE(fs::exists(dir / "absent"));

    std::FILE* file = CreateNewStream((dir / "fresh").string());
    ASSERT_NE(file, nullptr);
    std::fputs("new", file);
    std::fclose(file);
    EXPECT_EQ(ReadFile(dir / "fresh"), "new");
}

// Siblings stand in the target's folder under distinct hidden names whose
// length stays bounded however long the target's name is.
TEST(NewFile, SiblingsAreDistinctHiddenAndShort) {
    TempDir dir;
    const std::string target = (dir / (std::string(200, 'n') + ".mcp")).string();
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        std::string created;
        const int fd = CreateSiblingFile(target, created);
        ASSERT_GE(fd, 0);
        ::close(fd);
        const fs::path path(created);
        EXPECT_EQ(path.parent_path(), dir.Path());
        EXPECT_EQ(path.filename().string().rfind("." + std::string(40, 'n') + ".", 0), 0u) << created;
        EXPECT_EQ(path.filename().string().size(), 48u);
        names.insert(created);
    }
    EXPECT_EQ(names.size(), 20u);

    std::string created;
    errno = 0;
    EXPECT_EQ(CreateSiblingFile((dir / "missing" / "x").string(), created), -1);
    EXPECT_EQ(errno, ENOENT);
}
