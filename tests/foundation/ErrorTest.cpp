// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include <thread>

#include "foundation/CpuMutex.h"
#include "foundation/Error.h"

// Checks how CError joins up to three parts into a message and how CCpuMutex counts repeated locks
// by one thread. Null parts are skipped, and so is an empty first part, but an empty middle part
// keeps its separators.
TEST(CError, ComposesPartsWithSeparators) {
    struct Case {
        const char *p1, *p2, *p3, *expected;
    };
    const Case cases[] = {
        {"A", nullptr, nullptr, "A"},
        {"A", "B", "C", "A : B : C"},
        {nullptr, "B", nullptr, "B"},
        {"", "B", nullptr, "B"},
        {"A", "", "C", "A :  : C"},
        {nullptr, nullptr, nullptr, ""},
        {"A", nullptr, "C", "A : C"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CError(c.p1, c.p2, c.p3).GetMessage(), c.expected)
            << (c.p1 ? c.p1 : "-") << "/" << (c.p2 ? c.p2 : "-") << "/" << (c.p3 ? c.p3 : "-");
}

TEST(CError, CopyIsIndependent) {
    auto original = std::make_unique<CError>("x");
    CError copy(*original);
    // Destroying the source first would expose a copy that still pointed into its text.
    original.reset();
    EXPECT_STREQ(copy.GetMessage(), "x");
    CError wrapped = CError::Wrap("CUnFile::ReadByte", copy);
    EXPECT_STREQ(wrapped.GetMessage(), "CUnFile::ReadByte : x");
}

TEST(CCpuMutex, RecursiveLockIsReleasedOnlyByLastUnlock) {
    CCpuMutex m;
    m.Lock();
    m.Lock();
    EXPECT_EQ(m.GetHoldCount(), 2);
    std::atomic<bool> entered{false};
    std::thread other([&] {
        m.Lock();
        entered = true;
        m.Unlock();
    });
    // Gives the other thread time to reach Lock. After one Unlock the hold count is still 1, so
    // entered must stay false.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    m.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(entered);
    m.Unlock();
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_EQ(m.GetHoldCount(), 0);
    m.Unlock();  // unmatched: nothing happens
    EXPECT_EQ(m.GetHoldCount(), 0);
}

TEST(CCpuMutex, UnlockAllFreesTheSection) {
    CCpuMutex m;
    m.Lock();
    m.Lock();
    m.Lock();
    // Drops all three holds at once; a remaining one would block the other thread, and join would
    // never return.
    m.UnlockAll();
    EXPECT_EQ(m.GetHoldCount(), 0);
    std::thread other([&] {
        m.Lock();
        m.Unlock();
    });
    other.join();
}
