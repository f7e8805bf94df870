// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The signal handling of modcrate-cli, in this process: a held signal is
// recorded, and while a release job is guarded it sets the job's cancel
// flag again each time the job clears it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "CliInterrupts.h"
#include "archive/ZipNotification.h"

namespace {

bool Eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 2000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace

TEST(CliInterruptsTest, AHeldSignalIsRecordedAndCancelsAGuardedJob) {
    CliInstallInterrupts();
    CZipNotification notification;
    {
        const CliCancelOnInterrupt guard(notification);
        EXPECT_NO_THROW(CliCheckInterrupt());
        ::kill(::getpid(), SIGTERM);
        ASSERT_TRUE(Eventually([] { return CliInterruptSignal() == SIGTERM; }));
        EXPECT_TRUE(Eventually([&] { return notification.IsCancel(); }));
        // A job that starts clears the flag; the guard sets it again.
        notification.SetCancel(false);
        EXPECT_TRUE(Eventually([&] { return notification.IsCancel(); }));
        try {
            CliCheckInterrupt();
            ADD_FAILURE() << "no CliInterrupted";
        } catch (const CliInterrupted& e) {
            EXPECT_EQ(e.signal, SIGTERM);
        }
    }
    // Once the guard is gone, the flag stays as the job leaves it.
    notification.SetCancel(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(notification.IsCancel());
}
