/*
 * Keeps one interrupt flag that a single handler for SIGINT, SIGTERM and SIGHUP sets while an
 * InterruptScope lives; the constructor clears the flag and installs the handler, and the
 * destructor puts back the handlers it saved.
 */
#include "cli/Interrupt.h"

namespace wp1::cli {
namespace {

volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void OnInterrupt(int) { gInterrupted = 1; }

}  // namespace

bool Interrupted() { return gInterrupted != 0; }

InterruptScope::InterruptScope() {
    gInterrupted = 0;
    struct sigaction sa{};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &oldInt_);
    sigaction(SIGTERM, &sa, &oldTerm_);
    sigaction(SIGHUP, &sa, &oldHup_);
}

InterruptScope::~InterruptScope() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
    sigaction(SIGHUP, &oldHup_, nullptr);
}

}  // namespace wp1::cli
