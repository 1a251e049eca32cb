/*
 * Test helpers that run a command-line program or a fake reader as a child process and capture
 * what it prints. Program paths come from environment variables, falling back to the build
 * directory. A Windows-build switch changes the separators, drive prefix and line ends the program
 * is given. RunProgram, RunProgramTo and RunProgramFrom build one shell command that redirects
 * stdin, stdout and stderr to files under scratch, then read those files back and delete them.
 * RunInTerminal runs the program under a pseudo-terminal, StartProgram spawns it without waiting
 * so a caller can pair it with WaitProgram, and WaitFor polls a condition.
 */
#include "support/CliRun.h"

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

namespace wp1::test {

namespace {

// A file that cannot be opened yields an empty string rather than an error.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// An unset variable, or one set to an empty string, falls back to otherwise.
std::filesystem::path FromEnvironment(const char* name, const char* otherwise) {
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path(otherwise);
}

}  // namespace

std::filesystem::path Wp1conv() { return FromEnvironment("WP1_TEST_WP1CONV", WP1_BINARY_DIR "/wp1conv"); }

std::filesystem::path FakeReader() {
    return FromEnvironment("WP1_TEST_FAKE_READER", WP1_BINARY_DIR "/fake_fluxengine");
}

// Only the exact text "1" turns this on, so values like "true" or "yes" leave it off.
bool TestingWindowsBuild() {
    const char* value = std::getenv("WP1_TEST_WINDOWS");
    return value && std::string(value) == "1";
}

// Only the joins use the chosen separator, and root keeps its own. For example, root "/tmp/x" with
// names {"a","b"} gives "/tmp/x\a\b" in Windows mode.
std::string JoinedByProgram(const std::filesystem::path& root, const std::vector<std::string>& names) {
    const char* separator = TestingWindowsBuild() ? "\\" : "/";
    std::string path = root.string();
    for (const auto& name : names) path += separator + name;
    return path;
}

std::string AbsoluteForProgram(const std::filesystem::path& path) {
    if (!TestingWindowsBuild()) return path.string();
    // For example, "/tmp/a/b" becomes "Z:\tmp\a\b".
    std::string text = "Z:" + path.string();
    for (char& c : text)
        if (c == '/') c = '\\';
    return text;
}

const char* TextFileLineEnd() { return TestingWindowsBuild() ? "\r\n" : "\n"; }

std::optional<std::filesystem::path> FindTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    std::stringstream dirs(path);
    std::string dir;
    // The first regular file found in PATH order wins, and its executable bit is not checked.
    // Empty PATH entries are skipped, and a filesystem error counts as not found.
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / name;
        std::error_code ec;
        if (!dir.empty() && std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::string ShellQuote(const std::string& text) {
    std::string q = "'";
    // Each single quote closes the quoting, adds an escaped quote and reopens it. For example,
    // it's becomes 'it'\''s'.
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

CliResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::filesystem::path& scratch) {
    // Stdout goes to a hidden file in scratch, which is deleted once it has been read.
    return RunProgramTo(program, args, scratch / ".cli-stdout", scratch);
}

namespace {

CliResult RunWith(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const std::filesystem::path& stdinFile, const std::filesystem::path& stdoutFile,
                  const std::filesystem::path& scratch) {
    const auto& out = stdoutFile;
    const auto err = scratch / ".cli-stderr";
    std::string command = ShellQuote(program.string());
    for (const auto& a : args) command += " " + ShellQuote(a);
    // The redirections are built into the shell text, so every argument must be quoted for spaces
    // or shell characters to reach the program unchanged.
    command += " < " + ShellQuote(stdinFile.string()) + " > " + ShellQuote(out.string()) + " 2> " +
               ShellQuote(err.string());
    const int raw = std::system(command.c_str());
    CliResult r;
    // The status is -1 when system itself fails or the shell did not exit normally, for example
    // when it was killed by a signal. If the shell could not run the program, its own exit status
    // is passed through.
    r.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // The stdout file may not exist if the shell failed before creating it. When it does exist, it
    // is removed after reading, including a file the caller named through RunProgramTo.
    if (std::filesystem::is_regular_file(out)) {
        r.out = Slurp(out);
        std::filesystem::remove(out);
    }
    r.err = Slurp(err);
    std::filesystem::remove(err);
    return r;
}

}  // namespace

CliResult RunProgramTo(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const std::filesystem::path& stdoutFile, const std::filesystem::path& scratch) {
    // Stdin is /dev/null, so a program that reads input sees end of file instead of blocking on
    // the test's own stdin.
    return RunWith(program, args, "/dev/null", stdoutFile, scratch);
}

CliResult RunProgramFrom(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::filesystem::path& stdinFile, const std::filesystem::path& scratch) {
    return RunWith(program, args, stdinFile, scratch / ".cli-stdout", scratch);
}

namespace {

// The program and its arguments as an argv (pointers into all, which keeps the words).
std::vector<char*> Argv(const std::filesystem::path& program, const std::vector<std::string>& args,
                        std::vector<std::string>& all) {
    // The returned pointers point into the strings in all, so all must outlive argv and must not
    // be resized while argv is in use.
    all.assign(1, program.string());
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

CliResult RunInTerminal(const std::filesystem::path& program, const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& env) {
    std::vector<std::string> all;
    std::vector<char*> argv = Argv(program, args, all);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    CliResult r;
    if (pid < 0) return r;
    // The child's stdin, stdout and stderr are the terminal side, so the program sees a TTY.
    // setenv runs only in the child, and execv does not search PATH. If exec fails, the child
    // exits with 127, which WaitProgram then returns.
    if (pid == 0) {
        for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    // Everything the program writes, until its side of the terminal closes.
    char buffer[4096];
    for (;;) {
        // When the child's side closes, read returns 0 or fails (EIO on Linux). Either case ends
        // the loop, and only EINTR retries.
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got > 0) {
            r.out.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;
    }
    ::close(master);
    r.status = WaitProgram(pid);
    return r;
}

int StartProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const std::filesystem::path& stdoutFile, const std::filesystem::path& stderrFile,
                 const ProgramSetting& setting, const std::filesystem::path& stdinFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // An empty stdinFile means /dev/null.
    const std::string input = stdinFile.empty() ? std::string("/dev/null") : stdinFile.string();
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!setting.workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, setting.workingDir.c_str());
    std::vector<std::string> envText;
    // A variable given replaces the test's own of that name.
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        // A name is the text before the first '='. For example, if the test has PATH=/bin and
        // setting.env has PATH=/x, the child gets only PATH=/x.
        if (!setting.env.count(std::string(entry.substr(0, entry.find('='))))) envText.emplace_back(entry);
    }
    for (const auto& [k, v] : setting.env) envText.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> all;
    std::vector<char*> argv = Argv(program, args, all);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so program must be a usable path. The return value is the
    // child's pid, or -1 if spawning failed.
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? static_cast<int>(pid) : -1;
}

int WaitProgram(int pid, bool* signalled) {
    int status = 0;
    if (signalled) *signalled = false;
    // The pid <= 0 guard stops waitpid from waiting on any child (-1) or on the process group (0).
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (signalled) *signalled = WIFSIGNALED(status);
    // This follows the shell convention for a death by signal, so SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// The condition is checked before the deadline, so a condition that is already true succeeds even
// with a zero timeout. Polling every 5 ms can overrun the timeout by one sleep plus one check.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace wp1::test
