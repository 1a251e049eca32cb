// The flux reader as a child process of wp1conv capture, polled from the
// command's loop. cli/PosixProcess.* is the Linux side, cli/WindowsProcess.*
// the Windows one; the build compiles one of them, and MakeReaderProcess
// gives that one.
#pragma once

#include <chrono>
#include <memory>

#include "capture/CaptureRun.h"

namespace wp1::cli {

class ReaderProcess : public FluxProcess {
public:
    // The run that hears of the start and the end.
    virtual void Attach(CaptureRun& run) = 0;
    // Passes on what the child wrote on its error output, notices its end
    // and tells the run; never blocks.
    virtual void Poll() = 0;
    // Waits up to timeout for the child to end (after a Kill), then kills it
    // hard. Returns at once when there is no child.
    virtual void Reap(std::chrono::milliseconds timeout) = 0;
    virtual bool Alive() const = 0;
};

std::unique_ptr<ReaderProcess> MakeReaderProcess();

}  // namespace wp1::cli
