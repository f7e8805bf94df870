// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include <thread>

#include "archive/ZipNotification.h"

// Checks how counts are shortened for display and that one thread can read the progress texts
// while another replaces them. The short form cuts instead of rounding: 1999 gives 1.9K, and
// 999999 gives 999.9K.
TEST(ZipNotification, CountFormat) {
    const struct {
        std::uint32_t n;
        const char* text;
    } cases[] = {
        {0, "0"},          {999, "999"},         {1000, "1.0K"},
        {1999, "1.9K"},    {999999, "999.9K"},   {1000000, "1.0M"},
        {123456789, "123.4M"}, {4294967295u, "4294.9M"},
    };
    for (const auto& c : cases) EXPECT_EQ(CZipNotification::FormatCount(c.n), c.text) << c.n;
}

TEST(ZipNotification, TextsAreCopiesAcrossThreads) {
    CZipNotification n;
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            std::string name = "entry/" + std::to_string(i) + std::string(40, 'x');
            n.SetFileName(name);  // the source text dies right after
            n.SetTotalBytesDone(static_cast<std::uint32_t>(i));
        }
        n.SetDone(true);
    });
    while (!n.IsDone()) {
        // Empty is a valid answer, because this loop can run before the writer's first
        // SetFileName. A torn or freed text would lose its "entry/" start.
        std::string seen = n.GetFileName();
        EXPECT_TRUE(seen.empty() || seen.rfind("entry/", 0) == 0);
    }
    writer.join();
    EXPECT_EQ(n.GetTotalBytesDone(), 1999u);
    EXPECT_FALSE(n.IsCancel());
}
