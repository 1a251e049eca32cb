#include "cli/Interrupt.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace wp1::cli {
namespace {

std::atomic<bool> gInterrupted{false};

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            gInterrupted = true;
            return TRUE;
        case CTRL_CLOSE_EVENT:
            // The system ends the process when this returns: give the run a
            // moment to end the reader and remove its staging folder.
            gInterrupted = true;
            std::this_thread::sleep_for(std::chrono::seconds(2));
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

bool Interrupted() { return gInterrupted; }

InterruptScope::InterruptScope() {
    gInterrupted = false;
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

InterruptScope::~InterruptScope() { ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE); }

}  // namespace wp1::cli
