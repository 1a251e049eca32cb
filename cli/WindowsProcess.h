// The flux reader as a Windows child process, for wp1conv capture.
//
// It starts with CreateProcessW, its arguments quoted by the Windows rules
// (capture/CommandLine.h), stdin from NUL, in a process group of its own so
// that Ctrl-C reaches wp1conv alone, which then ends it through the capture
// run's cancel. It runs in a job object that ends everything in it when
// wp1conv ends, so the reader never outlives wp1conv. Its error output comes
// through a pipe, line by line, to the run (CaptureRun::OnReaderError).
#pragma once

#include <windows.h>

#include <string>

#include "cli/ReaderProcess.h"

namespace wp1::cli {

class WindowsProcess final : public ReaderProcess {
public:
    WindowsProcess() = default;
    WindowsProcess(const WindowsProcess&) = delete;
    WindowsProcess& operator=(const WindowsProcess&) = delete;
    ~WindowsProcess() override;

    void Attach(CaptureRun& run) override { run_ = &run; }
    void Start(const FluxCommand& command) override;
    void Kill() override;
    void Poll() override;
    void Reap(std::chrono::milliseconds timeout) override;
    bool Alive() const override { return process_ != nullptr; }

private:
    void ReadErrors(bool flush);
    void CloseErrors();
    void Failed(DWORD error);

    CaptureRun* run_ = nullptr;
    HANDLE job_ = nullptr;
    HANDLE process_ = nullptr;
    HANDLE errorPipe_ = nullptr;  // read end of the child's error output
    std::string errorText_;       // a line not yet ended
};

}  // namespace wp1::cli
