/*
 * Runs the flux reader as a Windows child and reports to the attached CaptureRun. Start creates
 * the child suspended with an error pipe, NUL as stdin and an optional log file as stdout, puts it
 * in a kill-on-close job, resumes it and calls OnStarted or OnStartFailed. Poll drains the pipe
 * without blocking, hands each line to OnReaderError and, once the process handle is signalled,
 * reports the exit code. Kill ends the job or process; Reap polls to a deadline, then ends it
 * hard.
 */
#include "cli/WindowsProcess.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "base/wbasic.h"
#include "capture/CommandLine.h"

namespace wp1::cli {
namespace {

// The exit status a killed reader reports.
constexpr UINT kKilledStatus = 1;

// A handle closed when it goes out of scope.
struct Handle {
    HANDLE h = nullptr;
    Handle() = default;
    // INVALID_HANDLE_VALUE, what CreateFileW returns on failure, is stored as null so the
    // destructor never closes it; a value assigned to h directly skips this mapping.
    explicit Handle(HANDLE handle) : h(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~Handle() {
        if (h) ::CloseHandle(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // Hands the handle out so this object no longer closes it.
    HANDLE Release() {
        HANDLE r = h;
        h = nullptr;
        return r;
    }
};

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// When FormatMessageW fails, buffer stays null and n is 0, so the text is empty and "error " with
// the decimal number is returned; trailing line ends and blanks of the system text are cut.
std::u16string SystemMessage(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::u16string text(buffer, buffer + n);
    ::LocalFree(buffer);
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ')) text.pop_back();
    return text.empty() ? u"error " + Utf8ToU16(std::to_string(error)) : text;
}

// TRUE in the attributes makes the handle inheritable, so the child can receive it as a standard
// handle.
HANDLE OpenInheritable(const std::filesystem::path& file, DWORD access, DWORD creation) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return ::CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, creation,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

WindowsProcess::~WindowsProcess() {
    run_ = nullptr;  // the run may be gone already
    if (Alive()) {
        // Kill then Reap gives the child up to two seconds to end before the hard kill.
        Kill();
        Reap(std::chrono::milliseconds(2000));
    }
    CloseErrors();
    if (job_) ::CloseHandle(job_);
}

void WindowsProcess::Failed(DWORD error) {
    CloseErrors();
    if (run_) run_->OnStartFailed(static_cast<int>(error), SystemMessage(error));
}

void WindowsProcess::Start(const FluxCommand& command) {
    CloseErrors();
    std::vector<std::u16string> words{command.program.u16string()};
    words.insert(words.end(), command.arguments.begin(), command.arguments.end());
    std::wstring line = Wide(WindowsCommandLine(words));

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return Failed(::GetLastError());
    // This copy of the write end closes when Start returns, so afterwards only the child holds it
    // and the pipe reports its end once the child closes it.
    Handle errorWrite(writeEnd);
    // The read end is kept here and made non-inheritable, so the child gets the write end only.
    errorPipe_ = readEnd;
    ::SetHandleInformation(errorPipe_, HANDLE_FLAG_INHERIT, 0);

    Handle input(OpenInheritable(L"NUL", GENERIC_READ, OPEN_EXISTING));
    Handle log;
    if (command.stdoutFile) {
        log.h = OpenInheritable(*command.stdoutFile, GENERIC_WRITE, CREATE_ALWAYS);
        if (log.h == INVALID_HANDLE_VALUE) {
            log.h = nullptr;
            return Failed(::GetLastError());
        }
    }
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = input.h;
    si.hStdOutput = log.h ? log.h : ::GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = errorWrite.h;

    // Made once and kept for later starts; if it cannot be made, the child runs outside a job and
    // Kill falls back to TerminateProcess.
    if (!job_) {
        job_ = ::CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (job_) ::SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    PROCESS_INFORMATION pi{};
    const std::wstring folder = command.workingFolder.wstring();
    // CREATE_SUSPENDED lets the job assignment come before the child runs;
    // CREATE_NEW_PROCESS_GROUP keeps console Ctrl-C from reaching it.
    const DWORD flags = CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT;
    if (!::CreateProcessW(command.program.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
        const DWORD error = ::GetLastError();
        // Closed first: the run removes the log a reader that never ran leaves.
        if (log.h) ::CloseHandle(log.Release());
        return Failed(error);
    }
    // In the job before it runs a single instruction, so nothing it starts
    // escapes the job either.
    if (job_) ::AssignProcessToJobObject(job_, pi.hProcess);
    ::ResumeThread(pi.hThread);
    ::CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    if (run_) run_->OnStarted();
}

void WindowsProcess::Kill() {
    if (!Alive()) return;
    if (job_) ::TerminateJobObject(job_, kKilledStatus);
    else ::TerminateProcess(process_, kKilledStatus);
}

void WindowsProcess::ReadErrors(bool flush) {
    // PeekNamedPipe says how much is waiting and only that much is read, so ReadFile never waits
    // for more.
    if (!errorPipe_) return;
    char buffer[4096];
    bool atEnd = false;
    for (;;) {
        DWORD available = 0;
        if (!::PeekNamedPipe(errorPipe_, nullptr, 0, nullptr, &available, nullptr)) {
            atEnd = true;  // the child closed its end
            break;
        }
        if (available == 0) break;
        DWORD n = 0;
        if (!::ReadFile(errorPipe_, buffer, std::min<DWORD>(available, sizeof buffer), &n, nullptr) || n == 0) {
            atEnd = true;
            break;
        }
        errorText_.append(buffer, n);
    }
    std::size_t start = 0;
    // Complete lines go out one by one with a trailing CR dropped: "a\r\nb" gives
    // OnReaderError("a") and keeps "b" for a later call.
    for (std::size_t end; (end = errorText_.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string text = errorText_.substr(start, end - start);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (run_) run_->OnReaderError(Utf8ToU16(text));
    }
    errorText_.erase(0, start);
    if ((atEnd || flush) && !errorText_.empty()) {
        if (run_) run_->OnReaderError(Utf8ToU16(errorText_));
        errorText_.clear();
    }
    if (atEnd) CloseErrors();
}

void WindowsProcess::CloseErrors() {
    if (errorPipe_) ::CloseHandle(errorPipe_);
    errorPipe_ = nullptr;
    errorText_.clear();
}

void WindowsProcess::Poll() {
    ReadErrors(false);
    // Errors are read even with no child, since the pipe can stay open after the process handle is
    // gone.
    if (!Alive()) return;
    if (::WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) return;
    DWORD code = 0;
    // An exit code that cannot be read is reported as -1.
    const bool known = ::GetExitCodeProcess(process_, &code);
    ::CloseHandle(process_);
    process_ = nullptr;
    // Its last words come before its end.
    ReadErrors(true);
    if (run_) run_->OnProcessEnded(known ? static_cast<int>(code) : -1);
}

void WindowsProcess::Reap(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    // Each round polls, which forwards errors and may report the end to the run, then sleeps 20 ms
    // while the child lives.
    while (Alive() && std::chrono::steady_clock::now() < until) {
        Poll();
        if (Alive()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!Alive()) return;
    if (job_) ::TerminateJobObject(job_, kKilledStatus);
    ::TerminateProcess(process_, kKilledStatus);
    ::WaitForSingleObject(process_, INFINITE);
    ::CloseHandle(process_);
    process_ = nullptr;
}

std::unique_ptr<ReaderProcess> MakeReaderProcess() { return std::make_unique<WindowsProcess>(); }

}  // namespace wp1::cli
