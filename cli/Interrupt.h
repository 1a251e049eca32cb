// The one interrupt flag of wp1conv: Ctrl-C (SIGINT), termination (SIGTERM)
// and a closed terminal (SIGHUP) set it while an InterruptScope lives; long
// runs ask Interrupted() between steps and end cleanly. On Windows Ctrl-C,
// Ctrl-Break and a closed console window do (cli/InterruptWindows.cpp).
#pragma once

namespace wp1::cli {

bool Interrupted();

// The exit status after an interrupt, as shells report a process ended by a
// signal: 128 + the signal's number (130 for Ctrl-C, 143 for SIGTERM, 129
// for SIGHUP). On Windows Ctrl-C and Ctrl-Break give 130, a closed console
// window 129.
int InterruptExitStatus();

class InterruptScope {
public:
    InterruptScope();   // clears the flag and catches the signals
    ~InterruptScope();  // restores the former handlers
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;
};

}  // namespace wp1::cli
