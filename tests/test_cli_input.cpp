// wp1conv reading standard input, naming what a Windows-1252 text file
// loses, and ending with the status the user's shell expects: grep's 2 when
// something could not be searched, 128 + the signal when one ends a run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "support/CliRun.h"
#include "support/ScratchDir.h"
#include "test_export_support.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;

fs::path Sample(const std::string& name) { return fs::path(WP1_SOURCE_DIR) / "samples" / name; }

class CliInput : public ::testing::Test {
protected:
    test::CliResult Run(const std::vector<std::string>& args) { return test::RunProgram(test::Wp1conv(), args, dir); }
    test::CliResult RunFrom(const fs::path& input, const std::vector<std::string>& args) {
        return test::RunProgramFrom(test::Wp1conv(), args, input, dir);
    }
    // The output without its lines that name the input.
    static std::string Without(std::string text, const std::string& name) {
        if (name.empty()) return text;
        for (std::size_t at; (at = text.find(name)) != std::string::npos;) text.erase(at, name.size());
        return text;
    }

    test::ScratchDir scratch{"cli_input_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    const fs::path& dir = scratch.Path();
};

TEST_F(CliInput, StandardInputIsReadAsAnImageOrADocument) {
    const fs::path image = Sample("deutsch.img"), doc = Sample("einladung.wp1");
    const std::string stdinLabel = "(standard input)";
    struct Case {
        fs::path input;
        std::vector<std::string> viaStdin, viaFile;
        std::string label;  // how the file version names its input
    };
    const std::vector<Case> cases{
        {image, {"list", "-"}, {"list", image.string()}, image.string()},
        {image, {"list", "/dev/stdin"}, {"list", image.string()}, image.string()},
        {image, {"show", "-", "-d", "BRIEF", "--text"}, {"show", image.string(), "-d", "BRIEF", "--text"}, ""},
        {doc, {"show", "-"}, {"show", doc.string()}, doc.string()},
        {doc, {"show", "--kind", "wp1", "-", "--rtf"}, {"show", doc.string(), "--rtf"}, ""},
        {image, {"catalog", "--csv", "-"}, {"catalog", "--csv", image.string()}, image.string()},
        {image, {"grep", "-i", "grafin", "-"}, {"grep", "-i", "grafin", image.string()}, image.string()},
        {image, {"check", "-"}, {"check", image.string()}, image.string()},
    };
    for (const Case& c : cases) {
        const test::CliResult piped = RunFrom(c.input, c.viaStdin);
        const test::CliResult named = Run(c.viaFile);
        EXPECT_EQ(piped.status, named.status) << c.viaStdin[0] << ": " << piped.err;
        EXPECT_EQ(Without(piped.out, stdinLabel), Without(named.out, c.label)) << c.viaStdin[0];
        if (!c.label.empty()) {
            EXPECT_NE(piped.out.find(stdinLabel), std::string::npos) << piped.out;
        }
    }
    // convert writes an image's documents into stdin/, a document as stdin.*.
    // Exit 1 either way: NOTIZ holds a run of corrupt text.
    test::TempDir fromStdin, fromFile;
    ASSERT_EQ(RunFrom(image, {"convert", "-q", "-o", fromStdin.Path().string(), "-"}).status, 1);
    ASSERT_EQ(Run({"convert", "-q", "-o", fromFile.Path().string(), image.string()}).status, 1);
    for (const char* f : {"BRIEF.rtf", "BRIEF.txt", "NOTIZ.txt"})
        EXPECT_EQ(test::ReadAll(fromStdin.Path() / "stdin" / f), test::ReadAll(fromFile.Path() / "deutsch" / f)) << f;
    ASSERT_EQ(RunFrom(doc, {"convert", "-q", "-t", "txt", "-o", fromStdin.Path().string(), "-"}).status, 0);
    ASSERT_EQ(Run({"convert", "-q", "-t", "txt", "-o", fromFile.Path().string(), doc.string()}).status, 0);
    EXPECT_EQ(test::ReadAll(fromStdin.Path() / "stdin.txt"), test::ReadAll(fromFile.Path() / "einladung.txt"));

    EXPECT_EQ(RunFrom(image, {"list", "-", "/dev/stdin"}).status, 2);  // read once only
    EXPECT_EQ(RunFrom(image, {"list", "--kind", "img", "-"}).status, 2);  // --kind is show's and convert's
    const test::CliResult wrongKind = RunFrom(doc, {"show", "--kind", "img", "-", "-d", "X"});
    EXPECT_EQ(wrongKind.status, 1);
    EXPECT_NE(wrongKind.err.find("(standard input): "), std::string::npos) << wrongKind.err;
}

// The characters a Windows-1252 text file cannot hold are counted by the
// encoder that writes the file; convert and show report the same count.
TEST_F(CliInput, LostCharactersOfAWindows1252TextFileAreNamed) {
    const fs::path image = Sample("english.img");
    test::TempDir out, utf8;
    const test::CliResult r = Run({"convert", "-t", "txt,txt-float,rtf", "-o", out.Path().string(), image.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::regex note(R"(wp1conv convert: \S*?([^/\\\s]+): (\d+) characters have no Windows-1252 form and were written as '\?'; -e utf-8 keeps them\n)");
    std::map<std::string, std::size_t> noted;
    for (std::sregex_iterator it(r.err.begin(), r.err.end(), note), end; it != end; ++it)
        noted[(*it)[1].str()] = std::stoul((*it)[2]);
    ASSERT_EQ(noted.size(), 2u) << r.err;  // FORMULAE's two text files; RTF keeps every character
    ASSERT_EQ(Run({"convert", "-q", "-t", "txt", "-e", "utf-8", "-o", utf8.Path().string(), image.string()}).status, 0);
    const auto questionMarks = [](const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '?')); };
    const std::string cp1252 = test::ReadAll(out.Path() / "english" / "FORMULAE.txt");
    EXPECT_EQ(noted["FORMULAE.txt"], questionMarks(cp1252) - questionMarks(test::ReadAll(utf8.Path() / "english" / "FORMULAE.txt")));
    EXPECT_EQ(noted["FORMULAE.F.txt"], noted["FORMULAE.txt"]);

    const test::CliResult shown = Run({"show", image.string(), "-d", "FORMULAE", "--text"});
    EXPECT_EQ(shown.out, cp1252);  // the file's bytes, as before
    EXPECT_NE(shown.err.find(": " + std::to_string(noted["FORMULAE.txt"]) + " characters have no Windows-1252 form"),
              std::string::npos)
        << shown.err;
    EXPECT_EQ(Run({"show", image.string(), "-d", "FORMULAE", "--text", "-e", "utf-8"}).err, "");
}

TEST_F(CliInput, GrepExitsWithTwoWhenSomethingCouldNotBeSearched) {
    // Matches elsewhere do not hide a document that could not be searched.
    const test::CliResult cut = Run({"grep", "-i", "grafin", Sample("deutsch.img").string(), Sample("cutoff.img").string()});
    EXPECT_EQ(cut.status, 2) << cut.err;
    EXPECT_NE(cut.err.find("[FIRST]: not searched"), std::string::npos) << cut.err;
    EXPECT_FALSE(cut.out.empty());
    const test::CliResult full = test::RunProgramTo(test::Wp1conv(), {"grep", "-i", "grafin", Sample("deutsch.img").string()},
                                                    "/dev/full", dir);
    EXPECT_EQ(full.status, 2);
    EXPECT_NE(full.err.find("cannot write to standard output"), std::string::npos) << full.err;
    EXPECT_EQ(Run({"grep", "-i", "grafin", Sample("deutsch.img").string()}).status, 0);
    EXPECT_EQ(Run({"grep", "nowhere to be found", Sample("deutsch.img").string()}).status, 1);
}

// A signal ends a run with 128 + its number, as the shell reports it, and
// the run ends itself (it is not killed). Each run waits on an empty pipe
// for its image; the signal comes once it sits in that read.
TEST_F(CliInput, SignalsEndARunWith128PlusTheSignal) {
    if (test::TestingWindowsBuild()) GTEST_SKIP() << "Windows has no SIGTERM or SIGHUP for a console program";
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const auto& [command, signal] : std::vector<std::pair<std::vector<std::string>, int>>{
             {{"catalog", "-"}, SIGTERM}, {{"grep", "x", "-"}, SIGHUP}, {{"convert", "-o", dir.string(), "-"}, SIGINT}}) {
        const int writer = ::open(pipe.c_str(), O_RDWR);  // keeps the pipe open and empty
        ASSERT_GE(writer, 0);
        const int pid = test::StartProgram(test::Wp1conv(), command, dir / "out", dir / "err", {}, pipe);
        ASSERT_GT(pid, 0);
        // Waits until the program reads its standard input (system call 0, read, on descriptor 0).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool reading = false;
        while (!reading && std::chrono::steady_clock::now() < deadline) {
            std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
            std::string number, fd;
            syscall >> number >> fd;
            reading = number == "0" && fd == "0x0";
            if (!reading) std::this_thread::yield();
        }
        ASSERT_TRUE(reading) << command[0];
        ::kill(pid, signal);
        bool killed = true;
        const int status = test::WaitProgram(pid, &killed);
        ::close(writer);
        EXPECT_FALSE(killed) << command[0] << " was killed instead of ending";
        EXPECT_EQ(status, 128 + signal) << command[0] << ": " << test::ReadAll(dir / "err");
    }
}

}  // namespace
}  // namespace wp1
