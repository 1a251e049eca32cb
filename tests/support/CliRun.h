// Runs a built program as a user would, for black-box tests: arguments quoted
// for the shell, stdin empty, stdout and stderr captured through files.
//
//   CliResult r = RunProgram(WP1_BINARY_DIR "/wp1conv", {"list", image}, scratchDir);
//   EXPECT_EQ(r.status, 1);
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wp1::test {

struct CliResult {
    int status = -1;  // exit status, -1 when the program did not exit normally
    std::string out, err;
};

// The wp1conv and stand-in flux reader that the black-box tests run: this
// build's own, unless WP1_TEST_WP1CONV and WP1_TEST_FAKE_READER name others.
// scripts/windows-check runs the same tests against the Windows build under
// wine that way, with WP1_TEST_WINDOWS=1.
std::filesystem::path Wp1conv();
std::filesystem::path FakeReader();
bool TestingWindowsBuild();

// A path as the program under test prints one it put together from root (as
// the test gave it) and the names below it: the Windows build joins them with
// a backslash.
std::string JoinedByProgram(const std::filesystem::path& root, const std::vector<std::string>& names);

// A full path as the program under test makes one absolute: under wine the
// Windows build sees the Linux file system as drive Z:.
std::string AbsoluteForProgram(const std::filesystem::path& path);

// The line end of text files the programs under test write in text mode (the
// stand-in reader's output): CR LF on Windows.
const char* TextFileLineEnd();

// An outside program by its name, as the shell finds it on PATH; none when it
// is not installed.
std::optional<std::filesystem::path> FindTool(const std::string& name);

// The text in single quotes for a POSIX shell.
std::string ShellQuote(const std::string& text);

// Runs program with args; the captured output passes through two files in
// scratch, which are removed afterwards.
CliResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::filesystem::path& scratch);

// Runs program with its standard input read from stdinFile.
CliResult RunProgramFrom(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::filesystem::path& stdinFile, const std::filesystem::path& scratch);

// Runs program with its standard output going to stdoutFile (/dev/full, say);
// stderr is captured.
CliResult RunProgramTo(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const std::filesystem::path& stdoutFile, const std::filesystem::path& scratch);

// Runs program on a pseudo-terminal, as a user at a terminal does: stdout
// and stderr both go to the terminal (r.out; r.err stays empty), stdin is the
// terminal too; env is added to the test's environment.
CliResult RunInTerminal(const std::filesystem::path& program, const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& env = {});

// Where a started program runs: its working folder (the test's own when
// empty) and variables added to the test's environment (replacing its own of
// the same name).
struct ProgramSetting {
    std::filesystem::path workingDir;
    std::map<std::string, std::string> env;
};

// Starts program without waiting: stdin empty (or stdinFile), stdout and stderr into the
// files given. Returns its process id, -1 when it could not be started.
int StartProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const std::filesystem::path& stdoutFile, const std::filesystem::path& stderrFile,
                 const ProgramSetting& setting = {}, const std::filesystem::path& stdinFile = {});

// Waits for a started program: its exit status, or 128 + the signal that ended
// it (then *signalled, when given, is set: a program that exits with 130
// itself is told apart from one that Ctrl-C killed).
int WaitProgram(int pid, bool* signalled = nullptr);

// Waits until condition holds, looking again every few milliseconds: for what
// a program does (a file written, a line printed, a process ended). False
// when it still does not hold after timeout, which only a broken program
// reaches.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace wp1::test
