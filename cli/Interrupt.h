// The one interrupt flag of wp1conv: Ctrl-C (SIGINT), termination (SIGTERM)
// and a closed terminal (SIGHUP) set it while an InterruptScope lives; long
// runs ask Interrupted() between steps and end cleanly.
#pragma once

#include <csignal>

namespace wp1::cli {

bool Interrupted();

class InterruptScope {
public:
    InterruptScope();   // clears the flag and catches the signals
    ~InterruptScope();  // restores the former handlers
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

private:
    struct sigaction oldInt_{}, oldTerm_{}, oldHup_{};
};

}  // namespace wp1::cli
