// Runs a built program as a user would, for black-box tests: arguments quoted
// for the shell, stdin empty, stdout and stderr captured through files.
//
//   CliResult r = RunProgram(WP1_BINARY_DIR "/wp1conv", {"list", image}, scratchDir);
//   EXPECT_EQ(r.status, 1);
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace wp1::test {

struct CliResult {
    int status = -1;  // exit status, -1 when the program did not exit normally
    std::string out, err;
};

// The text in single quotes for a POSIX shell.
std::string ShellQuote(const std::string& text);

// Runs program with args; the captured output passes through two files in
// scratch, which are removed afterwards.
CliResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::filesystem::path& scratch);

// Runs program with its standard output going to stdoutFile (/dev/full, say);
// stderr is captured.
CliResult RunProgramTo(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const std::filesystem::path& stdoutFile, const std::filesystem::path& scratch);

// Where a started program runs: its working folder (the test's own when
// empty) and variables added to the test's environment.
struct ProgramSetting {
    std::filesystem::path workingDir;
    std::map<std::string, std::string> env;
};

// Starts program without waiting: stdin empty, stdout and stderr into the
// files given. Returns its process id, -1 when it could not be started.
int StartProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const std::filesystem::path& stdoutFile, const std::filesystem::path& stderrFile,
                 const ProgramSetting& setting = {});

// Waits for a started program: its exit status, or 128 + the signal that ended it.
int WaitProgram(int pid);

}  // namespace wp1::test
