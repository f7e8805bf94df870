// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/FileStatus.h"

#include <sys/stat.h>

#include <ctime>

using testsupport::TempDir;
using testsupport::WriteFile;

TEST(FileStatus, ReportsSizeKindTimesAndMode) {
    TempDir dir;
    const std::string file = (dir / "f.bin").string();
    WriteFile(file, "12345");
    ::chmod(file.c_str(), 0640);

    std::optional<CFileStatus> status = CFileStatus::Query(file);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->GetSize(), 5u);
    EXPECT_TRUE(status->IsRegular());
    EXPECT_FALSE(status->IsDirectory());
    EXPECT_EQ(status->GetMode() & 0777, 0640u);
    const std::time_t now = std::time(nullptr);
    EXPECT_LE(std::abs(now - status->GetModified()), 60);
    if (status->GetCreated()) {
        EXPECT_LE(std::abs(now - *status->GetCreated()), 60);
    }

    std::optional<CFileStatus> folder = CFileStatus::Query(dir.Path().string());
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->IsDirectory());

    EXPECT_FALSE(CFileStatus::Query((dir / "missing").string()));
}
