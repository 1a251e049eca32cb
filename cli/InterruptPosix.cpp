/*
 * Records the first of SIGINT, SIGTERM or SIGHUP caught while an InterruptScope lives, so long
 * runs can poll Interrupted() and report a shell-style exit status. The scope clears the flag,
 * installs one handler for all three signals and saves the former handlers in file-level globals
 * that its destructor restores.
 */
#include "cli/Interrupt.h"

#include <csignal>

namespace wp1::cli {
namespace {

// The first signal caught, 0 for none.
volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void OnInterrupt(int signal) {
    // Only the first signal counts: a SIGTERM after Ctrl-C still ends with 130.
    if (gInterrupted == 0) gInterrupted = signal;
}

constexpr int kSignalStatusBase = 128;

// The handlers before the scope; scopes do not nest.
struct sigaction gOldInt{}, gOldTerm{}, gOldHup{};

}  // namespace

bool Interrupted() { return gInterrupted != 0; }

// With no signal caught, the status is the one for Ctrl-C, 128 + SIGINT.
int InterruptExitStatus() { return kSignalStatusBase + (gInterrupted != 0 ? gInterrupted : SIGINT); }

InterruptScope::InterruptScope() {
    gInterrupted = 0;
    struct sigaction sa{};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &gOldInt);
    sigaction(SIGTERM, &sa, &gOldTerm);
    sigaction(SIGHUP, &sa, &gOldHup);
}

InterruptScope::~InterruptScope() {
    sigaction(SIGINT, &gOldInt, nullptr);
    sigaction(SIGTERM, &gOldTerm, nullptr);
    sigaction(SIGHUP, &gOldHup, nullptr);
}

}  // namespace wp1::cli
