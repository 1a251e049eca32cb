// wp1conv capture against the stand-in flux reader, run as real processes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "support/CliRun.h"

namespace {

namespace fs = std::filesystem;

// Paths to the built wp1conv and to the flux reader the tests run in its place.
const fs::path kWp1conv = wp1::test::Wp1conv();
const fs::path kFake = wp1::test::FakeReader();

using wp1::test::CliResult;

// A file that cannot be opened yields an empty string, which readerRuns relies on before the args
// file exists.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Splits at LF only, so a CR stays at the end of its line; a final line end adds no empty line.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

bool Contains(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

class CliCapture : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name has blanks, so every path passed to wp1conv carries them.
        dir_ = fs::temp_directory_path() / ("wp1 cli capture " + std::to_string(::getpid()) + " " +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        out_ = dir_ / "out dir";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs wp1conv in the folder dir_ with extra environment; with
    // interruptWhen, sends it the signal as soon as that holds.
    CliResult Run(std::vector<std::string> args, const std::map<std::string, std::string>& env = {},
                  const std::function<bool()>& interruptWhen = {}, int signal = SIGINT) {
        // Every call runs the capture subcommand, so callers pass only its options.
        args.insert(args.begin(), "capture");
        const fs::path outFile = dir_ / "stdout.txt", errFile = dir_ / "stderr.txt";
        const int pid = wp1::test::StartProgram(kWp1conv, args, outFile, errFile, {dir_, env});
        CliResult r;
        // If the program could not be started, the default-constructed result is returned.
        if (pid < 0) return r;
        if (interruptWhen) {
            // The signal is sent even when WaitFor gives up; the failed expectation records the
            // timeout.
            EXPECT_TRUE(wp1::test::WaitFor(interruptWhen)) << "the moment to interrupt never came";
            ::kill(pid, signal);
        }
        bool killed = false;
        const int status = wp1::test::WaitProgram(pid, &killed);
        // A killed wp1conv is reported as -1, which matches no exit status a test expects.
        r.status = killed ? -1 : status;
        r.out = Slurp(outFile);
        r.err = Slurp(errFile);
        return r;
    }

    std::vector<std::string> Basic() const {
        return {"--fluxengine", kFake.string(), "--out", out_.string()};
    }

    fs::path dir_, out_;
};

TEST_F(CliCapture, GoodRead) {
    const CliResult r = Run(Basic());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "*** Great disk condition! No errors.\n"));
    EXPECT_TRUE(Contains(r.out, "------------ RESULTS of disk 001 --------------------\n"));
    // Only the prefix is checked, because the seconds depend on how long the run took.
    EXPECT_TRUE(Contains(r.out, "Reading out done in 0:00:0"));
    EXPECT_EQ(fs::file_size(out_ / "001.img"), 239616u);
    EXPECT_TRUE(fs::exists(out_ / "001.svg"));
    // The reader's lines as it wrote them (LF, or CR LF on Windows), the
    // analysis below them alike.
    const std::string log = Slurp(out_ / "001.log");
    const std::string eol = wp1::test::TextFileLineEnd();
    // 78 tracks of 12 sectors of 256 bytes make 239616 bytes, which is 234 kB, the image size
    // checked above.
    EXPECT_TRUE(Contains(log, "Bad sectors: 0/936 (0%)" + eol + "writing 78 tracks, 1 heads, 12 sectors, 256 bytes per sector, " +
                              "234 kB total" + eol + eol + eol + "------------ RESULTS of disk 001")) << log;
    EXPECT_TRUE(log.ends_with(" (h:m:s)" + eol));
    // On LF platforms, no CR may appear anywhere in the log, appended analysis included.
    if (eol == std::string("\n")) {
        EXPECT_FALSE(Contains(log, "\r"));
    }
}

// Both command forms, with the stand-in printing each release's log.
TEST_F(CliCapture, VerdictsOfBothCommandForms) {
    const std::string sep(47, '-');
    struct Case {
        const char* mode;
        int status;
        std::vector<std::string> lines;  // from the separator (or the empty line) to the verdict
    };
    const Case cases[] = {
        {"good", 0, {"", "------------ RESULTS of disk 012 --------------------", "*** Great disk condition! No errors."}},
        {"conflicts", 1, {sep, "Conflicts in Track  10.", "Fails in Track  40.", "",
                          "------------ RESULTS of disk 012 --------------------", "In sum 2 Tracks made problems."}},
        {"damaged", 1, {sep, "Conflicts in Track   1.", "Fails in Track  10.", "Fails in Track  20.", "",
                        "------------ RESULTS of disk 012 --------------------", "In sum 3 Tracks made problems."}},
        {"fail", 1, {"Fails in Track  76.", "Fails in Track  77.", "",
                     "------------ RESULTS of disk 012 --------------------", "In sum 8 Tracks made problems."}},
        {"blank", 1, {"", "", "------------ RESULTS of disk 012 --------------------",
                      "No data read: is there a disk in the drive, and is it a WP-1 disk?"}},
    };
    // Each form's command line is tried against each release's log format; --count 12 with
    // --prefix hd- names the disk hd-012.
    for (const char* form : {"2021", "current"}) {
        for (const auto& c : cases) {
            const std::string what = std::string(form) + " " + c.mode;
            fs::remove_all(out_);
            auto args = Basic();
            args.insert(args.end(), {"--count", "12", "--prefix", "hd-", "--command-form", form});
            const CliResult r = Run(args, {{"FAKEFLUX_MODE", c.mode}, {"FAKEFLUX_RELEASE", form}});
            EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
            const auto lines = LinesOf(r.out);
            // std::search finds the expected lines as one consecutive block anywhere in the
            // output.
            EXPECT_NE(std::search(lines.begin(), lines.end(), c.lines.begin(), c.lines.end()), lines.end())
                << what << "\n" << r.out;
            EXPECT_TRUE(fs::exists(out_ / "hd-012.img")) << what;
        }
    }
    EXPECT_EQ(fs::file_size(out_ / "hd-012.img"), 239616u);  // the current release's blank image: zero bytes
}

TEST_F(CliCapture, UnreadableTracksGiveAShortImage) {
    const CliResult r = Run(Basic(), {{"FAKEFLUX_MODE", "fail"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.out, "Fails in Track  70.\nFails in Track  71.\n")) << r.out;
    EXPECT_TRUE(Contains(r.out, "In sum 8 Tracks made problems."));
    // Tracks fail from 70 onwards, so the image holds 70 tracks × 12 sectors × 256 bytes = 215040
    // bytes.
    EXPECT_EQ(fs::file_size(out_ / "001.img"), 70u * 12 * 256);
}

// The reader repeats its source; a path that says "Failed" is no failure.
// A relative path is taken from the folder wp1conv was started in.
TEST_F(CliCapture, RelativeFluxSourceWithFailedInItsPath) {
    // The folder name contains "Failed", and the reader repeats its source, so the word must not
    // be taken for a failure.
    fs::create_directories(dir_ / "Failed_disks");
    std::ofstream(dir_ / "Failed_disks" / "x.flux") << "flux";
    const fs::path argsFile = dir_ / "args.txt";
    for (const char* form : {"2021", "current"}) {
        fs::remove_all(out_);
        auto args = Basic();
        args.insert(args.end(), {"--command-form", form, "--options", "-s Failed_disks/x.flux"});
        const CliResult r = Run(args, {{"FAKEFLUX_ARGS_OUT", argsFile.string()}});
        EXPECT_EQ(r.status, 0) << form << "\n" << r.out << r.err;
        EXPECT_TRUE(Contains(r.out, "*** Great disk condition! No errors.")) << form;
        const std::string source = wp1::test::AbsoluteForProgram(dir_ / "Failed_disks" / "x.flux");
        EXPECT_TRUE(Contains(Slurp(out_ / "001.log"), source)) << form;
        // The last argument the reader received is the flux source made absolute from dir_.
        EXPECT_EQ(LinesOf(Slurp(argsFile)).back(), source) << form;
    }
}

TEST_F(CliCapture, WrongCommandFormGetsAHint) {
    // Basic names no command form, so wp1conv uses the 2021 form while the reader acts as the
    // current release.
    const CliResult r = Run(Basic(), {{"FAKEFLUX_RELEASE", "current"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "FluxEngine error output: Error: unrecognised flux filename ':d=1'")) << r.err;
    EXPECT_TRUE(Contains(r.err, "the reader may need the other command form (settings: command form)")) << r.err;
    EXPECT_TRUE(Contains(Slurp(out_ / "001.log"), "FluxEngine error output: Error: unrecognised flux filename"));
}

TEST_F(CliCapture, ReaderEndingWithoutImage) {
    const CliResult r = Run(Basic(), {{"FAKEFLUX_MODE", "noimage"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "FluxEngine ended with exit code 1 without writing the image")) << r.err;
    EXPECT_TRUE(Contains(r.err, "FluxEngine error output: Error: no disk in drive"));  // the reader's own line
    EXPECT_TRUE(Contains(Slurp(out_ / "001.log"), "FluxEngine error output: Error: no disk in drive"));
    EXPECT_FALSE(fs::exists(out_ / "001.img"));
}

TEST_F(CliCapture, MissingLogIsSaidAndNotTakenForAGoodRead) {
    // On Windows this test is skipped.
    if (wp1::test::TestingWindowsBuild()) GTEST_SKIP() << "the stand-in reader takes its log away on Linux only";
    const CliResult r = Run(Basic(), {{"FAKEFLUX_MODE", "nolog"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "was not written: no analysis")) << r.err;
    EXPECT_TRUE(fs::exists(out_ / "001.img"));
}

TEST_F(CliCapture, ExistingImageIsRefused) {
    fs::create_directories(out_);
    std::ofstream(out_ / "001.img") << "an earlier disk";
    const CliResult r = Run(Basic());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "already exists")) << r.err;
    EXPECT_EQ(Slurp(out_ / "001.img"), "an earlier disk");
}

// A prefix with a trailing blank and options with quotes, $ and ; test that the argument text is
// split only where quotes allow.
TEST_F(CliCapture, PathsAndOptionsWithBlanksStayWhole) {
    const fs::path argsFile = dir_ / "args.txt";
    auto args = Basic();
    args.insert(args.end(), {"--prefix", "my disk ", "--options", "--extra \"quoted words\" $HOME;x"});
    const CliResult r = Run(args, {{"FAKEFLUX_ARGS_OUT", argsFile.string()}});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = LinesOf(Slurp(argsFile));
    using wp1::test::AbsoluteForProgram;
    const std::vector<std::string> expected = {AbsoluteForProgram(out_), "read", "brother", "-s", ":d=1", "-o",
                                               "my disk 001.img", "--write-svg", AbsoluteForProgram(out_ / "my disk 001.svg"),
                                               "--extra", "quoted words", "$HOME;x"};
    ASSERT_EQ(lines.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected);
    EXPECT_TRUE(fs::exists(out_ / "my disk 001.img"));
    EXPECT_TRUE(fs::exists(out_ / "my disk 001.log"));
}

TEST_F(CliCapture, CurrentCommandForm) {
    const fs::path argsFile = dir_ / "args.txt";
    auto args = Basic();
    args.insert(args.end(), {"--command-form", "current", "--name", "Briefe"});
    const CliResult r = Run(args, {{"FAKEFLUX_ARGS_OUT", argsFile.string()}});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = LinesOf(Slurp(argsFile));
    // The process id, the folder and eight arguments make at least ten lines.
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
              (std::vector<std::string>{"read", "-c", "brother", "--240", "-s", "drive:1", "-o", "Briefe.img"}));
    EXPECT_TRUE(Contains(r.err, "cannot write an SVG picture"));
    EXPECT_FALSE(fs::exists(out_ / "Briefe.svg"));
}

// A relative --out, and the default Images, lie in the current folder, the
// image's log and picture beside it; a settings file's folder lies under the
// reader's, as in the window.
TEST_F(CliCapture, RelativeOutputFolderIsTakenFromTheCurrentFolder) {
    const fs::path reader = dir_ / "fe" / "fluxengine";
    fs::create_directories(reader.parent_path());
    fs::copy_file(kFake, reader);
    // A relative --out lies in the current folder dir_, not in the reader's folder.
    CliResult r = Run({"--fluxengine", reader.string(), "--out", "disks", "--name", "Box"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* file : {"Box.img", "Box.log", "Box.svg"}) EXPECT_TRUE(fs::exists(dir_ / "disks" / file)) << file;
    EXPECT_FALSE(fs::exists(dir_ / "fe" / "disks"));

    r = Run({"--fluxengine", reader.string(), "--no-svg", "--no-log"});
    // With neither log nor picture, the read is not analysed, so status 3; the default folder
    // Images appears in the current folder.
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(fs::exists(dir_ / "Images" / "001.img"));
    EXPECT_FALSE(fs::exists(dir_ / "Images" / "001.log"));
    EXPECT_TRUE(Contains(r.out, "Reading out done in "));

    const fs::path ini = dir_ / "typcon.ini";
    // The reader's path and the folder "shelf" sit on the lines this test places them; a relative
    // folder there resolves under the reader's folder.
    std::ofstream(ini, std::ios::binary) << "/\r\n\r\nA\r\nB\r\nC\r\n" << reader.string() << "\r\nshelf\r\nZ:\\\r\n\r\n";
    r = Run({"--settings", ini.string(), "--name", "fromini"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir_ / "fe" / "shelf" / "fromini.img"));
}

// With neither log nor picture nothing is analysed: not a good read (3),
// whatever the disk; with the picture alone the log is kept and analysed.
TEST_F(CliCapture, NothingAnalysedIsNotAGoodRead) {
    auto args = Basic();
    args.insert(args.end(), {"--no-log", "--no-svg"});
    for (const char* mode : {"good", "damaged"}) {
        fs::remove_all(out_);
        const CliResult r = Run(args, {{"FAKEFLUX_MODE", mode}});
        // Good and damaged disks alike end with 3, since without a log nothing decides between
        // them.
        EXPECT_EQ(r.status, 3) << mode << "\n" << r.err;
        EXPECT_TRUE(Contains(r.err, "no log was kept, so the read was not analysed")) << r.err;
        EXPECT_TRUE(fs::exists(out_ / "001.img")) << mode;
    }
    fs::remove_all(out_);
    auto logged = Basic();
    logged.push_back("--no-log");
    // --no-log alone still keeps the picture, so the log is kept and analysed, and the damaged
    // disk gives 1.
    const CliResult r = Run(logged, {{"FAKEFLUX_MODE", "damaged"}});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Contains(r.out, "In sum 3 Tracks made problems.")) << r.out;
}

// The reader wp1conv runs when none is named: fluxengine found on PATH, else
// beside wp1conv itself.
TEST_F(CliCapture, DefaultReaderIsFoundOnPathOrBesideTheProgram) {
    if (wp1::test::TestingWindowsBuild()) GTEST_SKIP() << "scripts/windows-check tries fluxengine.exe itself";
    const fs::path bin = dir_ / "bin", beside = dir_ / "program";
    fs::create_directories(bin);
    fs::create_directories(beside);
    fs::copy_file(kFake, bin / "fluxengine");
    fs::copy_file(kWp1conv, beside / "wp1conv");
    fs::copy_file(kFake, beside / "fluxengine");
    // The first PATH entry does not exist, so the lookup goes on and finds the reader in bin.
    const std::string path = "/nonexistent:" + bin.string();
    const fs::path argsFile = dir_ / "args.txt";
    struct Case {
        fs::path program;
        std::string path;
        fs::path reader;
    };
    // In the second case PATH finds nothing, so the copy of wp1conv falls back to the reader
    // beside itself.
    const Case cases[] = {{kWp1conv, path, bin / "fluxengine"}, {beside / "wp1conv", "/nonexistent", beside / "fluxengine"}};
    for (const Case& c : cases) {
        fs::remove_all(dir_ / "Images");
        const int pid = wp1::test::StartProgram(c.program, {"capture", "--name", "d"}, dir_ / "o.txt", dir_ / "e.txt",
                                                {dir_, {{"PATH", c.path}, {"FAKEFLUX_ARGS_OUT", argsFile.string()}}});
        ASSERT_GT(pid, 0);
        EXPECT_EQ(wp1::test::WaitProgram(pid), 0) << Slurp(dir_ / "e.txt");
        // The folder's name has blanks: the command shows the reader quoted.
        EXPECT_TRUE(Contains(Slurp(dir_ / "o.txt"), "Reading disk d: \"" + c.reader.string() + "\" read")) << Slurp(dir_ / "o.txt");
        EXPECT_TRUE(fs::exists(dir_ / "Images" / "d.img")) << c.reader;
    }
    // With no reader on PATH or beside wp1conv, the bare name fluxengine is reported as not found.
    const CliResult none = Run({"--name", "d"}, {{"PATH", "/nonexistent"}});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(Contains(none.err, "Flux-Engine not found: fluxengine. Please check your settings.")) << none.err;
}

TEST_F(CliCapture, SettingsFileGivesTheDefaults) {
    const fs::path ini = dir_ / "typcon.ini";
    std::ofstream(ini, std::ios::binary) << "/\r\n\r\nA\r\nB\r\nC\r\n"
                                         << kFake.string() << "\r\n" << out_.string() << "\r\nZ:\\\r\n\r\n";
    const CliResult r = Run({"--settings", ini.string(), "--name", "fromini"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(out_ / "fromini.img"));
}

// Whether a process with text in its command line runs; wine shows a Windows
// program's command line as its process's arguments.
bool ProcessRuns(const std::string& text) {
    // pgrep exits with 0 only when some process's command line matches text.
    const int pid = wp1::test::StartProgram("/usr/bin/pgrep", {"-f", text}, "/dev/null", "/dev/null");
    return pid > 0 && wp1::test::WaitProgram(pid) == 0;
}

// Ctrl-C, termination and a closed terminal all end the reader with wp1conv.
// Windows knows only Ctrl-C of the three.
TEST_F(CliCapture, InterruptEndsTheReader) {
    const bool windows = wp1::test::TestingWindowsBuild();
    // Windows knows only Ctrl-C of the three signals.
    for (int signal : windows ? std::vector<int>{SIGINT} : std::vector<int>{SIGINT, SIGTERM, SIGHUP}) {
        const fs::path argsFile = dir_ / "args.txt";
        fs::remove(argsFile);
        // Interrupted once the reader runs: it has written down its arguments.
        const auto readerRuns = [&] { return LinesOf(Slurp(argsFile)).size() >= 3; };
        const CliResult r =
            Run(Basic(), {{"FAKEFLUX_MODE", "slow"}, {"FAKEFLUX_ARGS_OUT", argsFile.string()}}, readerRuns, signal);
        // For example, SIGINT, signal 2, gives 130.
        EXPECT_EQ(r.status, 128 + signal) << strsignal(signal);  // as the shell reports the signal
        EXPECT_TRUE(Contains(r.err, "cancelled")) << strsignal(signal) << ": " << r.err;
        const auto lines = LinesOf(Slurp(argsFile));
        ASSERT_FALSE(lines.empty()) << strsignal(signal);
        if (windows) {
            // The reader's process id is one of Windows; its command line names this test's folder.
            const std::string folder = dir_.filename().string();
            EXPECT_TRUE(wp1::test::WaitFor([&] { return !ProcessRuns(folder); })) << "the reader still runs";
        } else {
            // kill with signal 0 only probes; it fails once the reader's process is gone.
            const pid_t reader = static_cast<pid_t>(std::stol(lines[0]));
            EXPECT_NE(::kill(reader, 0), 0) << strsignal(signal) << ": the reader still runs";
        }
        // The interrupted read leaves no image behind.
        EXPECT_FALSE(fs::exists(out_ / "001.img")) << strsignal(signal);
    }
}

// A cancelled capture removes what it made and nothing else: the user's own
// keep.log and keep.svg stay, with the log and picture off, and with the
// current form that draws no picture.
TEST_F(CliCapture, InterruptKeepsTheUsersFiles) {
    const bool windows = wp1::test::TestingWindowsBuild();
    const fs::path argsFile = dir_ / "args.txt";
    for (int signal : windows ? std::vector<int>{SIGINT} : std::vector<int>{SIGINT, SIGTERM, SIGHUP})
        for (const char* form : {"2021", "current"}) {
            const std::string what = std::string(strsignal(signal)) + ", " + form;
            fs::create_directories(out_);
            std::ofstream(out_ / "keep.log") << "my notes";
            std::ofstream(out_ / "keep.svg") << "my picture";
            fs::remove(argsFile);
            auto args = Basic();
            // StartProgram is called directly here, so the subcommand is added by hand rather than
            // by Run.
            args.insert(args.begin(), "capture");
            args.insert(args.end(), {"--no-log", "--no-svg", "--name", "keep", "--command-form", form});
            const int pid = wp1::test::StartProgram(kWp1conv, args, dir_ / "o.txt", dir_ / "e.txt",
                                                    {dir_, {{"FAKEFLUX_MODE", "slow"}, {"FAKEFLUX_ARGS_OUT", argsFile.string()}}});
            ASSERT_GT(pid, 0);
            // Interrupted once the reader runs.
            ASSERT_TRUE(wp1::test::WaitFor([&] { return fs::exists(argsFile); })) << what;
            ::kill(pid, signal);
            EXPECT_NE(wp1::test::WaitProgram(pid), 0) << what;
            EXPECT_TRUE(Contains(Slurp(dir_ / "e.txt"), "cancelled")) << what << ": " << Slurp(dir_ / "e.txt");
            EXPECT_EQ(Slurp(out_ / "keep.log"), "my notes") << what;
            EXPECT_EQ(Slurp(out_ / "keep.svg"), "my picture") << what;
            EXPECT_FALSE(fs::exists(out_ / "keep.img")) << what;
        }
}

TEST_F(CliCapture, StartFailureAndUsage) {
    const fs::path notExecutable = dir_ / "fluxengine";
    std::ofstream(notExecutable) << "not a program";
    // Readable and writable but not executable, so starting it fails with the system's own error.
    fs::permissions(notExecutable, fs::perms::owner_read | fs::perms::owner_write);
    CliResult r = Run({"--fluxengine", notExecutable.string(), "--out", out_.string()});
    EXPECT_EQ(r.status, 1);
    // The reader named with the system's own error: no execute right, or on
    // Windows no program; no log is left.
    const std::string reader = wp1::test::AbsoluteForProgram(notExecutable);
    EXPECT_TRUE(Contains(r.err, wp1::test::TestingWindowsBuild() ? "FluxEngine-Result: 193:\n" + reader + ": Bad EXE format"
                                                                 : "FluxEngine-Result: 13:\n" + reader + ": Permission denied\n"))
        << r.err;
    // The failed start leaves no log file.
    EXPECT_FALSE(fs::exists(out_ / "001.log"));

    r = Run({"--fluxengine", (dir_ / "missing").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "Flux-Engine not found: " + (dir_ / "missing").string() +
                                    ". Please check your settings."))
        << r.err;

    // Usage errors give status 2: an unknown command form, an unknown option, and --name combined
    // with --count.
    EXPECT_EQ(Run({"--command-form", "1999"}).status, 2);
    EXPECT_EQ(Run({"--bogus"}).status, 2);
    EXPECT_EQ(Run({"--name", "x", "--count", "3"}).status, 2);
}

}  // namespace

namespace {

// wp1conv capture with the real reader releases and flux files of the sample
// disks (the shared folder beside the source tree, or WP1_FLUX_READER_DIR).
class CliCaptureRealReader : public CliCapture {
protected:
    static fs::path ReaderDir() {
        const char* dir = std::getenv("WP1_FLUX_READER_DIR");
        // WP1_FLUX_READER_DIR, when set, replaces the default folder beside the source tree.
        return dir ? fs::path(dir) : fs::path(WP1_SOURCE_DIR) / ".." / "shared" / "flux-reader";
    }
    // Why the reader cannot run here, or empty when it can.
    static std::string CannotRun(const fs::path& reader) {
        if (!fs::exists(reader)) return reader.string() + " is not there";
        // Single quotes keep a reader path with blanks whole for the shell.
        const std::string probe = "'" + reader.string() + "' --help >/dev/null 2>&1";
        const int status = std::system(probe.c_str());
        // The shell reports 127 when the command could not be run at all; any other status counts
        // as runnable.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
            return reader.string() + " cannot start (missing libraries? see scripts/install-deps)";
        return "";
    }
};

TEST_F(CliCaptureRealReader, BothReleasesReadCleanDamagedAndBlankDisks) {
    if (wp1::test::TestingWindowsBuild()) GTEST_SKIP() << "the real reader here is a Linux program";
    struct Case {
        const char* disk;
        int status;
        std::vector<std::string> lines;
    };
    const std::string results = "------------ RESULTS of disk d --------------------";
    const Case cases[] = {
        {"deutsch", 0, {"", results, "*** Great disk condition! No errors."}},
        {"deutsch-damaged", 1, {std::string(47, '-'), "Conflicts in Track   1.", "Fails in Track  10.",
                                "Fails in Track  20.", "", results, "In sum 3 Tracks made problems."}},
        {"blank", 1, {"", "", results, "No data read: is there a disk in the drive, and is it a WP-1 disk?"}},
    };
    for (const char* release : {"2021", "current"}) {
        const fs::path reader = ReaderDir() / (std::string("fluxengine-") + release);
        // GTEST_SKIP leaves the whole test, so a release that cannot run also skips the ones after
        // it.
        if (const std::string why = CannotRun(reader); !why.empty()) GTEST_SKIP() << why;
        for (const auto& c : cases) {
            const std::string what = std::string(release) + " " + c.disk;
            fs::remove_all(out_);
            const fs::path flux = ReaderDir() / (std::string(c.disk) + "-" + release + ".flux");
            const CliResult r = Run({"--fluxengine", reader.string(), "--out", out_.string(), "--name", "d",
                                     "--command-form", release, "--options", "-s " + flux.string()});
            EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
            const auto lines = LinesOf(r.out);
            EXPECT_NE(std::search(lines.begin(), lines.end(), c.lines.begin(), c.lines.end()), lines.end())
                << what << "\n" << r.out;
            // The saved log starts with the reader's own output as the real
            // logs kept beside the tests show it, less what differs from run
            // to run: the source path it echoes and the order in which the
            // current release lists the sectors it found ("T.0.S"); blank lines
            // go too, as that release breaks a long echoed path onto a line of its own.
            const std::string fixture = std::string(release) + "-" +
                                        (std::string(c.disk) == "deutsch"   ? "clean"
                                         : std::string(c.disk) == "blank"   ? "blank-disk"
                                                                            : "damaged") +
                                        ".log";
            // Drops lines that differ between runs, along with empty or all-blank lines, before
            // the comparison.
            auto withoutPaths = [](const std::string& text) {
                std::string out;
                for (const auto& l : LinesOf(text))
                    if (!Contains(l, "Reading from:") && !Contains(l, "FL2: reading") && !Contains(l, "IMG: wrote") &&
                        !Contains(l, ".0.") && l.find_first_not_of(' ') != std::string::npos &&
                        l != "writing visualisation")
                        out += l + "\n";
                return out;
            };
            const std::string expected =
                withoutPaths(Slurp(fs::path(WP1_SOURCE_DIR) / "tests/data/reader-logs" / fixture));
            const std::string log = withoutPaths(Slurp(out_ / "d.log"));
            // The analysis is appended after the reader's output, so only the start of the saved
            // log is compared.
            EXPECT_TRUE(log.starts_with(expected)) << what;
        }
    }
}

}  // namespace
