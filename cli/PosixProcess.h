// The flux reader as a POSIX child process, for wp1conv capture.
//
// The child runs in its own process group with stdin from /dev/null, so
// Ctrl-C in the terminal reaches wp1conv alone, which then ends the child
// through the capture run's cancel. Its error output comes through a pipe,
// line by line, to the run (CaptureRun::OnReaderError).
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>

#include "cli/ReaderProcess.h"

namespace wp1::cli {

class PosixProcess final : public ReaderProcess {
public:
    PosixProcess() = default;
    PosixProcess(const PosixProcess&) = delete;
    PosixProcess& operator=(const PosixProcess&) = delete;
    ~PosixProcess() override;

    void Attach(CaptureRun& run) override { run_ = &run; }

    void Start(const FluxCommand& command) override;
    void Kill() override;

    void Poll() override;  // also reaps the ended child
    void Reap(std::chrono::milliseconds timeout) override;
    bool Alive() const override { return pid_ > 0; }

private:
    // Reads what the error pipe holds; at its end (or with flush) also an
    // unfinished last line.
    void ReadErrors(bool flush);
    void CloseErrors();

    CaptureRun* run_ = nullptr;
    pid_t pid_ = -1;
    int errorPipe_ = -1;     // read end of the child's error output
    std::string errorText_;  // a line not yet ended
};

}  // namespace wp1::cli
