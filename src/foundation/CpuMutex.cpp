// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "foundation/CpuMutex.h"

CCpuMutex::~CCpuMutex() { UnlockAll(); }

void CCpuMutex::Lock() {
    section_.lock();
    ++hold_;
}

void CCpuMutex::Unlock() {
    if (hold_.load() <= 0) return;
    --hold_;
    section_.unlock();
}

void CCpuMutex::UnlockAll() {
    while (hold_.load() > 0) Unlock();
}
