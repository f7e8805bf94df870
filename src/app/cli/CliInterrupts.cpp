// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "CliInterrupts.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

#include "archive/ZipNotification.h"

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> received{0};
std::atomic<int> holds{0};
std::mutex targetMutex;
CZipNotification* target = nullptr;  // guarded by targetMutex

// Ends the program by the signal, as its default action does.
[[noreturn]] void Die(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    // Not reached: the signal's default action ends the process.
    std::abort();
}

void Watch(sigset_t set) {
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0) continue;
        // Without a hold, or the second time, the signal ends the program.
        int none = 0;
        if (!received.compare_exchange_strong(none, signal) || holds.load() == 0) Die(signal);
        // A job clears its cancel flag when it starts: keep setting it
        // while the job is in the hands of a guard.
        const timespec pause{0, 5'000'000};
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(targetMutex);
                if (!target) break;
                if (!target->IsCancel()) target->SetCancel(true);
            }
            const int again = sigtimedwait(&set, nullptr, &pause);
            if (again > 0) Die(again);
        }
    }
}

}  // namespace

void CliInstallInterrupts() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kSignals) {
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaddset(&set, signal);
    }
    // Every thread started later inherits the mask: only the watcher takes
    // these signals.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(Watch, set).detach();
}

int CliInterruptSignal() {
    return received.load();
}

void CliCheckInterrupt() {
    if (const int signal = received.load()) throw CliInterrupted{signal};
}

CliHoldInterrupts::CliHoldInterrupts() {
    ++holds;
}

CliHoldInterrupts::~CliHoldInterrupts() {
    --holds;
}

CliCancelOnInterrupt::CliCancelOnInterrupt(CZipNotification& notification) {
    std::lock_guard<std::mutex> lock(targetMutex);
    target = &notification;
}

CliCancelOnInterrupt::~CliCancelOnInterrupt() {
    std::lock_guard<std::mutex> lock(targetMutex);
    target = nullptr;
}
