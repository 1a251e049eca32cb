#include "cli/Interrupt.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace wp1::cli {
namespace {

// The exit status of the first event caught, 0 for none.
std::atomic<int> gInterrupted{0};
constexpr int kCtrlCStatus = 130;      // 128 + SIGINT
constexpr int kClosedStatus = 129;     // 128 + SIGHUP: the console went away

void Catch(int status) {
    int none = 0;
    gInterrupted.compare_exchange_strong(none, status);
}

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            Catch(kCtrlCStatus);
            return TRUE;
        case CTRL_CLOSE_EVENT:
            // The system ends the process when this returns: give the run a
            // moment to end the reader and remove its staging folder.
            Catch(kClosedStatus);
            std::this_thread::sleep_for(std::chrono::seconds(2));
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

bool Interrupted() { return gInterrupted != 0; }

int InterruptExitStatus() { return gInterrupted != 0 ? gInterrupted.load() : kCtrlCStatus; }

InterruptScope::InterruptScope() {
    gInterrupted = 0;
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

InterruptScope::~InterruptScope() { ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE); }

}  // namespace wp1::cli
