// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// SIGINT, SIGTERM and SIGHUP in modcrate-cli.
//
// The signals are taken by a thread of their own. A command that reads
// only ends at once, as without any handling. A command that writes asks
// for the signals to be held (CliHoldInterrupts): it then decides where to
// stop, so that a project file is never left half-edited. While a release
// job runs (CliCancelOnInterrupt), a signal cancels it through its cancel
// flag. A second signal ends the program at once, held or not. A signal
// that is ignored when the program starts stays ignored.
#pragma once

class CZipNotification;

// Once, first thing in main.
void CliInstallInterrupts();

// The first signal received, or 0.
int CliInterruptSignal();

// Thrown by CliCheckInterrupt; main prints "Cancelled" and exits with
// 128 + the signal number.
struct CliInterrupted {
    int signal;
};

// Throws CliInterrupted when a signal has been received.
void CliCheckInterrupt();

// While one exists, a signal is recorded instead of ending the program.
class CliHoldInterrupts {
public:
    CliHoldInterrupts();
    ~CliHoldInterrupts();
    CliHoldInterrupts(const CliHoldInterrupts&) = delete;
    CliHoldInterrupts& operator=(const CliHoldInterrupts&) = delete;
};

// While one exists, signals are held and a signal sets the notification's
// cancel flag (again whenever the job clears it, until this ends).
class CliCancelOnInterrupt {
public:
    explicit CliCancelOnInterrupt(CZipNotification& notification);
    ~CliCancelOnInterrupt();
    CliCancelOnInterrupt(const CliCancelOnInterrupt&) = delete;
    CliCancelOnInterrupt& operator=(const CliCancelOnInterrupt&) = delete;

private:
    CliHoldInterrupts hold_;
};
