// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CCpuMutex: a recursive lock with a hold count.
//
// The hold count is one shared counter: every Unlock must come from the
// thread that holds the lock. UnlockAll releases a lock left held by an
// interrupted sequence of calls (used when the owner is reset or destroyed).
#pragma once

#include <atomic>
#include <mutex>

class CCpuMutex {
public:
    CCpuMutex() = default;
    ~CCpuMutex();
    CCpuMutex(const CCpuMutex&) = delete;
    CCpuMutex& operator=(const CCpuMutex&) = delete;

    void Lock();
    void Unlock();
    void UnlockAll();
    int GetHoldCount() const { return hold_.load(); }

private:
    std::recursive_mutex section_;
    std::atomic<int> hold_{0};
};

// Scoped Lock/Unlock pair.
class CCpuLock {
public:
    explicit CCpuLock(CCpuMutex& m) : m_(m) { m_.Lock(); }
    ~CCpuLock() { m_.Unlock(); }
    CCpuLock(const CCpuLock&) = delete;
    CCpuLock& operator=(const CCpuLock&) = delete;

private:
    CCpuMutex& m_;
};
