/*
 * Runs the reader program as a child process through posix_spawn and reports back to its run
 * object: the start or a failed start, each line the child writes on stderr, and the exit code.
 * Start builds argv and opens a close-on-exec pipe. The pipe's write end becomes the child's
 * stderr, and its read end is kept non-blocking. Poll drains the pipe and reaps the child with
 * WNOHANG. Kill and Reap end the child's whole process group.
 */
#include "cli/PosixProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base/wbasic.h"

// The parent's environment, passed on to the child unchanged.
extern char** environ;

namespace wp1::cli {
namespace {

// Exit status reported for a child ended by a signal, as shells do.
constexpr int kSignalStatusBase = 128;
// Permissions for a stdout log file the spawn creates, before the umask applies.
constexpr mode_t kLogMode = 0644;

// Turns a wait status into an exit code: a normal exit gives its own code, and a signal gives 128
// plus its number (SIGTERM, 15, gives 143). Anything else gives -1.
int ExitCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return kSignalStatusBase + WTERMSIG(status);
    return -1;
}

// posix_spawn's attribute and file-action objects, released in every case.
struct SpawnSetup {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    SpawnSetup() {
        posix_spawnattr_init(&attr);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Sets up the spawn so the child reads /dev/null, writes stdout to the log when one is asked for,
// sends stderr into the pipe and starts in folder. Returns the first nonzero error code, or 0 when
// every step succeeded.
int Prepare(SpawnSetup& s, const FluxCommand& command, const std::string& logPath, const std::string& folder,
            int errorWriteEnd) {
    sigset_t defaults, empty;
    sigemptyset(&empty);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);
    sigaddset(&defaults, SIGPIPE);
    // Ignored signals would carry over into the child; resetting these to their defaults lets
    // Kill's SIGTERM take effect.
    if (int e = posix_spawnattr_setsigdefault(&s.attr, &defaults)) return e;
    if (int e = posix_spawnattr_setsigmask(&s.attr, &empty)) return e;
    // Process group 0 puts the child in a new group of its own, so a Ctrl-C at the terminal
    // reaches only wp1conv, and Kill can signal the whole group.
    if (int e = posix_spawnattr_setpgroup(&s.attr, 0)) return e;
    if (int e = posix_spawnattr_setflags(&s.attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                                     POSIX_SPAWN_SETPGROUP))
        return e;
    if (int e = posix_spawn_file_actions_addopen(&s.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0)) return e;
    if (command.stdoutFile) {
        if (int e = posix_spawn_file_actions_addopen(&s.actions, STDOUT_FILENO, logPath.c_str(),
                                                     O_WRONLY | O_CREAT | O_TRUNC, kLogMode))
            return e;
    }
    if (int e = posix_spawn_file_actions_adddup2(&s.actions, errorWriteEnd, STDERR_FILENO)) return e;
    return posix_spawn_file_actions_addchdir_np(&s.actions, folder.c_str());
}

}  // namespace

PosixProcess::~PosixProcess() {
    // Callbacks made during the kill and reap below then go nowhere.
    run_ = nullptr;  // the run may be gone already
    if (Alive()) {
        Kill();
        // Gives the group two seconds to end after SIGTERM before Reap falls back to SIGKILL.
        Reap(std::chrono::milliseconds(2000));
    }
    CloseErrors();
}

void PosixProcess::Start(const FluxCommand& command) {
    const std::string program = command.program.string();
    const std::string logPath = command.stdoutFile ? command.stdoutFile->string() : std::string();
    const std::string folder = command.workingFolder.string();
    std::vector<std::string> args{program};
    for (const auto& a : command.arguments) args.push_back(U16ToUtf8(a));
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Drops any pipe and partial line left over from an earlier start.
    CloseErrors();
    int pipeEnds[2] = {-1, -1};
    // O_CLOEXEC keeps both ends out of the child, apart from the write end that the dup2 action
    // places on its stderr.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        const int error = errno;
        if (run_) run_->OnStartFailed(error, Utf8ToU16(std::strerror(error)));
        return;
    }
    SpawnSetup setup;
    int error = Prepare(setup, command, logPath, folder, pipeEnds[1]);
    pid_t pid = -1;
    if (error == 0) error = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
    ::close(pipeEnds[1]);
    errorPipe_ = pipeEnds[0];
    ::fcntl(errorPipe_, F_SETFL, ::fcntl(errorPipe_, F_GETFL) | O_NONBLOCK);
    if (error != 0) {
        CloseErrors();
        pid_ = -1;
        if (run_) run_->OnStartFailed(error, Utf8ToU16(std::strerror(error)));
        return;
    }
    pid_ = pid;
    if (run_) run_->OnStarted();
}

void PosixProcess::Kill() {
    // The child leads its own group; end the group so helpers it started go too.
    if (Alive()) ::kill(-pid_, SIGTERM);
}

void PosixProcess::ReadErrors(bool flush) {
    if (errorPipe_ < 0) return;
    char buffer[4096];
    bool atEnd = false;
    for (;;) {
        const ssize_t n = ::read(errorPipe_, buffer, sizeof buffer);
        if (n > 0) {
            errorText_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        // End of file, or a read error other than EAGAIN, EWOULDBLOCK or EINTR, means the pipe is
        // finished; EINTR retries the read.
        atEnd = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    // Reports each complete line, minus a trailing carriage return, and keeps any partial line in
    // errorText_ for the next read. For example, "a\nb" reports "a" and keeps "b".
    std::size_t start = 0;
    for (std::size_t end; (end = errorText_.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = errorText_.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (run_) run_->OnReaderError(Utf8ToU16(line));
    }
    errorText_.erase(0, start);
    // A last unterminated line is reported when the pipe has closed or the caller asks for a
    // flush.
    if ((atEnd || flush) && !errorText_.empty()) {
        if (run_) run_->OnReaderError(Utf8ToU16(errorText_));
        errorText_.clear();
    }
    if (atEnd) CloseErrors();
}

void PosixProcess::CloseErrors() {
    if (errorPipe_ >= 0) ::close(errorPipe_);
    errorPipe_ = -1;
    errorText_.clear();
}

void PosixProcess::Poll() {
    ReadErrors(false);
    if (!Alive()) return;
    int status = 0;
    // With WNOHANG, 0 means the child is still running; any other result means the child was
    // reaped, or waitpid failed, which is reported as -1.
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == 0) return;
    pid_ = -1;
    // Its last words come before its end.
    ReadErrors(true);
    if (run_) run_->OnProcessEnded(r == pid_t(-1) ? -1 : ExitCode(status));
}

// Polls every 20 ms until the child ends or the timeout passes. If it is still alive, it kills the
// whole group with SIGKILL and waits for it, blocking; a child ended this way gets no
// OnProcessEnded.
void PosixProcess::Reap(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (Alive() && std::chrono::steady_clock::now() < until) {
        Poll();
        if (Alive()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!Alive()) return;
    ::kill(-pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

// The factory that supplies the POSIX reader process.
std::unique_ptr<ReaderProcess> MakeReaderProcess() { return std::make_unique<PosixProcess>(); }

}  // namespace wp1::cli
