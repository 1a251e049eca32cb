/*
 * Drives a CaptureRun through whole disk reads with no reader program running. FakeProcess records
 * each FluxCommand and answers Start by calling back OnStarted or OnStartFailed, while the fixture
 * writes the files a reader would leave and moves a clock by hand. Each test calls Start, then
 * OnTick, OnReaderError, OnProcessEnded or Cancel in the order a real run would meet them. It then
 * checks Result, the memo in logLines, the Browser content, the naming counter and the files in
 * the output folder. Every test gets its own temporary folder, cleared before and after it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "settings/Settings.h"
#include "capture/CaptureRun.h"
#include "base/wbasic.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = CaptureRun::Clock;

// Records what the run asks of the process; answers a start at once unless
// told to wait or to fail.
class FakeProcess final : public FluxProcess {
public:
    // Later leaves the run waiting until the test itself calls OnStarted, which lets a cancel
    // arrive before the start is answered.
    enum class Answer { Started, Failed, Later };

    void Start(const FluxCommand& command) override {
        starts.push_back(command);
        // The callback happens inside Start, so run must point at the CaptureRun before the first
        // Start; SetUp sets it.
        if (answer == Answer::Started) run->OnStarted();
        if (answer == Answer::Failed) {
            // As a launcher does: the log is opened before the program fails to start.
            if (command.stdoutFile) std::ofstream(*command.stdoutFile, std::ios::binary);
            // Error 13 and its text come back in the run's message as "FluxEngine-Result: 13:"
            // followed by the reader and this text, which StartFailureAddsTheResultLine checks.
            run->OnStartFailed(13, u"Permission denied");
        }
    }
    // Only counts: the run hears nothing back, so a test that wants the killed reader's end calls
    // OnProcessEnded itself.
    void Kill() override { ++kills; }

    // Not owned; it must outlive neither the fixture nor the run it points to.
    CaptureRun* run = nullptr;
    Answer answer = Answer::Started;
    std::vector<FluxCommand> starts;
    int kills = 0;
};

class CaptureRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep concurrent test processes and tests apart;
        // remove_all clears whatever an aborted earlier run left.
        dir_ = fs::temp_directory_path() / ("wp1_capture_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        // The reader's folder has a blank in its name, so every path built from it carries one.
        fs::create_directories(dir_ / "fe dir");
        // Start refuses with NotFound when this file is missing, as MissingReaderChangesNothing
        // shows; FakeProcess never executes it.
        Put(dir_ / "fe dir" / "fluxengine", "stand-in");
        process_.run = &run_;
        run_.readerProgram = (dir_ / "fe dir" / "fluxengine").u16string();
        // LogThatNeverAppearsEndsTheWaitInBoundedTime depends on this: the image is seen at 10 s
        // and the run ends at 13 s.
        run_.logWait = 3s;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The default output folder "Images" lies under the reader's folder, as GoodRead expects of
    // the working folder.
    fs::path Out() const { return dir_ / "fe dir" / "Images"; }
    static void Put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    static std::string Get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // What the reader leaves behind after a good read.
    void ReaderWrites(const std::string& stem, const std::string& log) {
        Put(Out() / (stem + ".log"), log);
        Put(Out() / (stem + ".svg"), "<svg/>");
        // Nonzero bytes, so the image is not taken for a read without data;
        // ImageWithoutDataIsNoRead writes zeros over it to get that case.
        Put(Out() / (stem + ".img"), std::string(239616, 'W'));
    }

    fs::path dir_;
    FakeProcess process_;
    // Declared after process_, so it is built after the process it refers to, because members are
    // initialised in declaration order.
    CaptureRun run_{process_};
    // Tests add offsets to t0_; the run measures elapsed time from the time point given to Start.
    Clock::time_point t0_ = Clock::time_point{} + 1000s;
};

TEST_F(CaptureRunTest, GoodReadAnalysesTheLogShowsThePictureAndCountsUp) {
    ASSERT_TRUE(run_.Start(t0_));
    EXPECT_TRUE(run_.Running());
    EXPECT_EQ(run_.naming.diskName, u"001");
    EXPECT_EQ(run_.Browser.kind, BrowserContent::Kind::Html);
    EXPECT_EQ(run_.Browser.html, u"<h1>Disk 001 is reading now...</h1><p>Results will be visible here soon.</p>");
    ASSERT_EQ(process_.starts.size(), 1u);
    EXPECT_EQ(process_.starts[0].workingFolder, Out());
    EXPECT_TRUE(fs::is_directory(Out()));

    // 3725 s is 1 h, 2 min and 5 s, shown as "1:02:05"; the run keeps reading because no image
    // exists yet.
    run_.OnTick(t0_ + 3725s);
    EXPECT_EQ(run_.elapsed, u"1:02:05");
    EXPECT_EQ(run_.Phase(), CapturePhase::Reading);

    ReaderWrites("001", "  0.0: 199 ms\r\n 1.0: 199 ms\r\n");
    // Once image and log are present, a tick moves the run to Finishing, where it waits for the
    // reader's end.
    run_.OnTick(t0_ + 3726s);
    EXPECT_EQ(run_.Phase(), CapturePhase::Finishing);
    run_.OnProcessEnded(0);

    EXPECT_FALSE(run_.Running());
    const CaptureResult& r = run_.Result();
    EXPECT_EQ(r.outcome, CaptureOutcome::Done);
    EXPECT_TRUE(r.logAnalysed);
    EXPECT_EQ(r.problemCount, 0u);
    EXPECT_TRUE(r.countedUp);
    EXPECT_EQ(run_.naming.counter, 2);
    EXPECT_EQ(run_.naming.diskName, u"002");
    EXPECT_EQ(run_.Browser.kind, BrowserContent::Kind::Svg);
    EXPECT_EQ(run_.Browser.svg, Out() / "001.svg");
    // The reader's lines split at CR LF, then two empty lines, the results header, the verdict and
    // the time: 3726 s gives "1:02:06". The last line, "Disk 001 read: no problems.", goes only
    // into the memo.
    const std::vector<std::u16string> memo = {u"  0.0: 199 ms",
                                              u" 1.0: 199 ms",
                                              u"",
                                              u"",
                                              u"------------ RESULTS of disk 001 --------------------",
                                              u"*** Great disk condition! No errors.",
                                              u"Reading out done in 1:02:06 (h:m:s)",
                                              u"Disk 001 read: no problems."};
    EXPECT_EQ(run_.logLines, memo);
    // The saved log keeps the reader's bytes and appends the analysis with the reader's own CR LF
    // line ends, but without the memo's final line.
    EXPECT_EQ(Get(Out() / "001.log"),
              "  0.0: 199 ms\r\n 1.0: 199 ms\r\n\r\n\r\n------------ RESULTS of disk 001 --------------------\r\n"
              "*** Great disk condition! No errors.\r\nReading out done in 1:02:06 (h:m:s)\r\n");
    // ConvertAfterwards only mirrors the convertAfterwards field.
    EXPECT_FALSE(run_.ConvertAfterwards());
    run_.convertAfterwards = true;
    EXPECT_TRUE(run_.ConvertAfterwards());
}

// "Read again" reads the disk of the last "Start" into STEM.r2, STEM.r3, ...
// in that disk's folder, whatever the naming controls say now, and the
// counter stays; a cancelled read again leaves the number free; a new
// "Start" waits for its disk before there is one to read again.
TEST_F(CaptureRunTest, ReadAgainReadsTheLastDiskUnderTheNextReadNumber) {
    // Before any Start there is no disk to read again, and ReadAgain starts nothing.
    EXPECT_FALSE(run_.CanReadAgain());
    EXPECT_FALSE(run_.ReadAgain(t0_));
    EXPECT_TRUE(process_.starts.empty());

    ASSERT_TRUE(run_.Start(t0_));
    // While the first read still runs, read again is not offered.
    EXPECT_FALSE(run_.CanReadAgain());
    ReaderWrites("001", "  0.0: 199 ms\n");
    run_.OnProcessEnded(0);
    ASSERT_TRUE(run_.CanReadAgain());

    // Controls changed since: neither the prefix nor the folder count.
    run_.naming.usePrefix = true;
    run_.captureFolder = (dir_ / "elsewhere").u16string();
    struct Step {
        const char* stem;
        bool cancel;
        int readsAfter;
    };
    // Traced: r2 finishes with reads 2; r3 is cancelled, so reads stays 2 and the name r3 is used
    // again; r3 then finishes with 3, and r4 with 4.
    const Step steps[] = {{"001.r2", false, 2}, {"001.r3", true, 2}, {"001.r3", false, 3}, {"001.r4", false, 4}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.stem);
        ASSERT_TRUE(run_.ReadAgain(t0_));
        // The read goes into the last disk's folder even though captureFolder now points
        // elsewhere.
        EXPECT_EQ(process_.starts.back().workingFolder, Out());
        EXPECT_EQ(run_.Result().files.image, Out() / (std::string(step.stem) + ".img"));
        EXPECT_FALSE(run_.CanReadAgain());
        if (step.cancel) {
            run_.Cancel();
        } else {
            ReaderWrites(step.stem, "  0.0: 199 ms\n");
            run_.OnProcessEnded(0);
            EXPECT_EQ(run_.Result().outcome, CaptureOutcome::Done);
            EXPECT_FALSE(run_.Result().countedUp);
            EXPECT_EQ(run_.logLines.back(),
                      u"Disk 001 (read " + U16(std::to_string(step.readsAfter)) + u") read: no problems.");
        }
        EXPECT_EQ(run_.LastDisk()->reads, step.readsAfter);
        EXPECT_EQ(run_.naming.counter, 2);
        EXPECT_EQ(run_.naming.diskName, u"002");
    }
    // The changed folder is never even created.
    EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));

    // A read again never replaces a file of its name.
    Put(Out() / "001.r5.img", "kept");
    // The next name would be 001.r5, which exists, so the read again is refused with ImageExists
    // and the file is left unchanged.
    EXPECT_FALSE(run_.ReadAgain(t0_));
    EXPECT_EQ(run_.Result().outcome, CaptureOutcome::ImageExists);
    EXPECT_EQ(Get(Out() / "001.r5.img"), "kept");

    // The next disk: nothing to read again until its image is there.
    run_.naming.usePrefix = false;
    run_.captureFolder = u"Images";
    // A new Start drops the last disk at once; a read that ends without an image gives nothing to
    // read again.
    ASSERT_TRUE(run_.Start(t0_));
    EXPECT_FALSE(run_.LastDisk());
    run_.OnProcessEnded(1);
    EXPECT_EQ(run_.Result().outcome, CaptureOutcome::EndedWithoutImage);
    EXPECT_FALSE(run_.CanReadAgain());
}

TEST_F(CaptureRunTest, SavedLogKeepsTheReadersBytesAndAppendsInUtf8) {
    run_.naming.countUp = false;
    run_.naming.diskName = u"M\u00fcller";
    ASSERT_TRUE(run_.Start(t0_));
    run_.OnReaderError(u"Warning: slow drive");
    // The reader's UTF-8 bytes include a lone CR inside a line and no final line end.
    const std::string reader = "Reading from: Fl\xC3\xBCx/M\xC3\xBCller.flux\n  0.0: 199 ms\r in 52219 bytes\n"
                               "       logical track 0.0; 3072 bytes decoded.";  // no last line end
    ReaderWrites("M\xC3\xBCller", reader);
    run_.OnProcessEnded(0);
    ASSERT_EQ(run_.Result().outcome, CaptureOutcome::Done);
    const std::string log = Get(Out() / "M\xC3\xBCller.log");
    // The reader's bytes come back unchanged; the appended text first ends the open last line,
    // then uses LF, the reader's own line end.
    EXPECT_EQ(log.substr(0, reader.size()), reader);
    EXPECT_EQ(log.substr(reader.size()),
              "\nFluxEngine error output: Warning: slow drive\n\n\n"
              "------------ RESULTS of disk M\xC3\xBCller --------------------\n"
              "*** Great disk condition! No errors.\nReading out done in 0:00:00 (h:m:s)\n");
    EXPECT_EQ(run_.logLines[0], u"Reading from: Fl\u00fcx/M\u00fcller.flux");
    // Index 3 puts the error line right after the reader's three lines, so the lone CR did not
    // split the second one.
    EXPECT_EQ(run_.logLines[3], u"FluxEngine error output: Warning: slow drive");
}

TEST_F(CaptureRunTest, ImageWithoutDataIsNoRead) {
    ASSERT_TRUE(run_.Start(t0_));
    ReaderWrites("001", "  0.0: 199 ms\n       logical track 0.0; 3072 bytes decoded.\n");
    // An image of zeros yields NoData even though the log reports decoded sectors.
    Put(Out() / "001.img", std::string(239616, '\0'));
    run_.OnProcessEnded(0);
    EXPECT_EQ(run_.Result().verdict, LogVerdict::NoData);
    // The no-data note stands third from the end, followed by the time line and the final line.
    EXPECT_EQ(run_.logLines[run_.logLines.size() - 3], kNoDataRead);
    EXPECT_EQ(run_.logLines.back(), u"Disk 001 read, but no data was found on it.");

    // Without a log the image alone tells.
    run_.showLog = false;
    run_.analyseImage = false;
    ASSERT_TRUE(run_.Start(t0_));
    // With neither log nor analysis, the empty image alone decides NoData.
    Put(Out() / "002.img", "");
    run_.OnProcessEnded(0);
    EXPECT_EQ(run_.Result().verdict, LogVerdict::NoData);
    EXPECT_EQ(run_.Result().notes.at(0), kNoDataRead);
}

TEST_F(CaptureRunTest, FailedReadNamesTheFluxSourceAndKeepsTheReadersErrorInTheLog) {
    run_.readerOptions = u"-s disks/x.flux";
    // The relative flux path in readerOptions is resolved against optionsFolder, giving
    // dir_/disks/x.flux in the message.
    run_.optionsFolder = dir_;
    ASSERT_TRUE(run_.Start(t0_));
    Put(Out() / "001.log", "Reading from: x\n");
    run_.OnReaderError(u"Error: unrecognised flux filename ':d=1'");
    run_.OnProcessEnded(1);
    const std::u16string message = u"FluxEngine ended with exit code 1 without writing the image " +
                                   (Out() / "001.img").u16string() + u" from the flux file " +
                                   (dir_ / "disks/x.flux").u16string() + u": " + std::u16string(kOtherFormHint) + u".";
    EXPECT_EQ(run_.Result().message, message);
    const std::u16string marked = u"FluxEngine error output: Error: unrecognised flux filename ':d=1'";
    EXPECT_EQ(run_.logLines, (std::vector<std::u16string>{u"Reading from: x", marked, message,
                                                           u"Reading disk 001 failed: no image was written."}));
    // The marked error line and the message are appended in UTF-8 after the reader's own line.
    EXPECT_EQ(Get(Out() / "001.log"), "Reading from: x\n" + U16ToUtf8(marked) + "\n" + U16ToUtf8(message) + "\n");
}

TEST_F(CaptureRunTest, ColonInTheNameOnlyForTheCurrentForm) {
    run_.naming.countUp = false;
    run_.naming.diskName = u"a:b";
    // The default Classic2021 form refuses a colon in the disk name; the message names the 2021
    // form.
    EXPECT_FALSE(run_.Start(t0_));
    EXPECT_EQ(run_.Result().outcome, CaptureOutcome::BadName);
    EXPECT_NE(run_.Result().message.find(u"2021 command form"), std::u16string::npos);
    run_.commandForm = FluxCommandForm::Current;
    EXPECT_TRUE(run_.Start(t0_));
}

TEST_F(CaptureRunTest, CancelKillsTheReaderAndKeepsTheName) {
    ASSERT_TRUE(run_.Start(t0_));
    run_.Cancel();
    EXPECT_EQ(process_.kills, 1);
    EXPECT_FALSE(run_.Running());
    // cancelFlag is set by the cancel and set back to 0 by the next Start.
    EXPECT_EQ(run_.cancelFlag, 1);
    EXPECT_EQ(run_.Result().outcome, CaptureOutcome::Cancelled);
    EXPECT_FALSE(run_.Result().countedUp);
    EXPECT_EQ(run_.naming.counter, 1);

    // A reader end arriving after the cancel leaves the outcome as it is.
    run_.OnProcessEnded(143);  // the killed reader's end changes nothing
    EXPECT_EQ(run_.Result().outcome, CaptureOutcome::Cancelled);
    ASSERT_TRUE(run_.Start(t0_ + 5s));
    EXPECT_EQ(run_.cancelFlag, 0);
    // The counter did not move, so the retry reuses the name: arguments[5] is the value after "-o"
    // in the 2021 form.
    EXPECT_EQ(process_.starts.back().arguments[5], u"001.img");
}

TEST_F(CaptureRunTest, CancelBeforeTheStartIsAnsweredKillsOnStart) {
    process_.answer = FakeProcess::Answer::Later;
    ASSERT_TRUE(run_.Start(t0_));
    run_.Cancel();
    // Until the start is answered there is nothing to kill; the kill is held back and sent on
    // OnStarted.
    EXPECT_EQ(process_.kills, 0);
    run_.OnStarted();
    EXPECT_EQ(process_.kills, 1);
}

TEST_F(CaptureRunTest, CloseQueryCancelsOnlyARunningCapture) {
    // With nothing running, a close request kills nothing and leaves the outcome None.
    run_.CancelForClose();
    EXPECT_EQ(process_.kills, 0);
    EXPECT_EQ(run_.Result().outcome, CaptureOutcome::None);
    ASSERT_TRUE(run_.Start(t0_));
    run_.CancelForClose();
    EXPECT_EQ(process_.kills, 1);
    EXPECT_EQ(run_.Result().outcome, CaptureOutcome::Cancelled);
}

TEST_F(CaptureRunTest, ReaderEndingWithoutImageEndsTheRunWithItsExitCode) {
    ASSERT_TRUE(run_.Start(t0_));
    Put(Out() / "001.log", "Reading from: drive:1\r\n");
    run_.OnProcessEnded(1);
    EXPECT_FALSE(run_.Running());
    const CaptureResult& r = run_.Result();
    EXPECT_EQ(r.outcome, CaptureOutcome::EndedWithoutImage);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.message, u"FluxEngine ended with exit code 1 without writing the image " +
                             (Out() / "001.img").u16string() + u".");
    EXPECT_EQ(run_.logLines, (std::vector<std::u16string>{u"Reading from: drive:1", r.message,
                                                           u"Reading disk 001 failed: no image was written."}));
    EXPECT_FALSE(r.countedUp);
    EXPECT_EQ(run_.naming.counter, 1);
}

TEST_F(CaptureRunTest, StartFailureAddsTheResultLine) {
    process_.answer = FakeProcess::Answer::Failed;
    run_.logLines = {u"earlier"};
    // The fake answers Failed from within Start, so the run has already ended when Start returns.
    run_.Start(t0_);
    EXPECT_FALSE(run_.Running());
    EXPECT_EQ(run_.Result().outcome, CaptureOutcome::StartFailed);
    // The reader, named with the system's reason.
    const std::u16string reason = run_.readerProgram + u": Permission denied";
    EXPECT_EQ(run_.Result().message, u"FluxEngine-Result: 13:\n" + reason);
    // The memo of the disk before is gone: each run begins an empty one.
    EXPECT_EQ(run_.logLines, (std::vector<std::u16string>{run_.Command().display, u"FluxEngine-Result: 13:", reason,
                                                           u"Reading disk 001 failed: no image was written."}));
    EXPECT_EQ(run_.naming.counter, 1);
    // The reader never ran: no empty log is left.
    EXPECT_FALSE(fs::exists(Out() / "001.log"));
}

TEST_F(CaptureRunTest, MissingReaderChangesNothing) {
    run_.readerProgram = (dir_ / "nowhere" / "fluxengine").u16string();
    run_.naming.counter = 5;
    EXPECT_FALSE(run_.Start(t0_));
    EXPECT_EQ(run_.Result().outcome, CaptureOutcome::NotFound);
    EXPECT_EQ(run_.Result().message,
              u"Flux-Engine not found: " + run_.readerProgram + u". Please check your settings.");
    // The counter of 5 is not turned into a disk name when the reader is missing.
    EXPECT_EQ(run_.naming.diskName, u"");
    EXPECT_EQ(run_.Browser.kind, BrowserContent::Kind::None);
    EXPECT_TRUE(run_.logLines.empty());
    EXPECT_TRUE(process_.starts.empty());
}

TEST_F(CaptureRunTest, ExistingImageIsRefusedAndKept) {
    fs::create_directories(Out());
    Put(Out() / "001.img", "old disk");
    EXPECT_FALSE(run_.Start(t0_));
    EXPECT_EQ(run_.Result().outcome, CaptureOutcome::ImageExists);
    EXPECT_NE(run_.Result().message.find(u"already exists"), std::u16string::npos);
    EXPECT_TRUE(process_.starts.empty());
    EXPECT_EQ(Get(Out() / "001.img"), "old disk");
}

TEST_F(CaptureRunTest, LogThatNeverAppearsEndsTheWaitInBoundedTime) {
    ASSERT_TRUE(run_.Start(t0_));
    Put(Out() / "001.img", std::string(100, '\0'));
    Put(Out() / "001.svg", "<svg/>");
    // The image and picture appear and the log does not; Finishing begins at 10 s.
    run_.OnTick(t0_ + 10s);
    EXPECT_EQ(run_.Phase(), CapturePhase::Finishing);
    // 2 s after the image, which is still within logWait.
    run_.OnTick(t0_ + 12s);
    EXPECT_TRUE(run_.Running());
    run_.OnTick(t0_ + 13s);  // logWait after the image: the run ends although the reader never did
    EXPECT_FALSE(run_.Running());
    const CaptureResult& r = run_.Result();
    EXPECT_EQ(r.outcome, CaptureOutcome::Done);
    EXPECT_FALSE(r.logAnalysed);
    ASSERT_EQ(r.notes.size(), 3u);
    EXPECT_EQ(r.notes[0], u"FluxEngine had not ended 3 s after writing the image and was stopped.");
    EXPECT_NE(r.notes[1].find(u"was not written"), std::u16string::npos);
    // The notes come in this order: the stop, the missing log, then the zero-filled image's
    // no-data verdict.
    EXPECT_EQ(r.notes[2], kNoDataRead);  // without its log, the image of zeros tells
    EXPECT_TRUE(r.countedUp);
    EXPECT_EQ(process_.kills, 1);
}

TEST_F(CaptureRunTest, CancelDuringTheLogWaitEndsTheRun) {
    ASSERT_TRUE(run_.Start(t0_));
    Put(Out() / "001.img", "x");
    run_.OnTick(t0_ + 1s);
    run_.Cancel();
    EXPECT_FALSE(run_.Running());
    EXPECT_EQ(run_.Result().outcome, CaptureOutcome::Cancelled);
    EXPECT_EQ(process_.kills, 1);
    EXPECT_EQ(run_.naming.counter, 1);
}

TEST_F(CaptureRunTest, OneRunAtATime) {
    ASSERT_TRUE(run_.Start(t0_));
    // A second Start while running is refused, and no second command is sent.
    EXPECT_FALSE(run_.Start(t0_ + 1s));
    EXPECT_EQ(process_.starts.size(), 1u);
    EXPECT_TRUE(run_.Running());
}

TEST_F(CaptureRunTest, DiskNameIsEscapedInTheNotice) {
    run_.naming.countUp = false;
    run_.naming.diskName = u"<b>Tom & Jerry's";
    ASSERT_TRUE(run_.Start(t0_));
    EXPECT_EQ(run_.Browser.html,
              u"<h1>Disk &lt;b&gt;Tom &amp; Jerry&#39;s is reading now...</h1><p>Results will be visible here soon.</p>");
    // Only the notice is HTML-escaped; the file name passed to the reader keeps the raw
    // characters.
    EXPECT_EQ(process_.starts[0].arguments[5], u"<b>Tom & Jerry's.img");
}

TEST_F(CaptureRunTest, NameWithAFolderSeparatorIsRefused) {
    run_.naming.countUp = false;
    // A name with a folder separator could write outside the output folder; it is refused before
    // any process starts.
    run_.naming.diskName = u"../elsewhere";
    EXPECT_FALSE(run_.Start(t0_));
    EXPECT_EQ(run_.Result().outcome, CaptureOutcome::BadName);
    EXPECT_TRUE(process_.starts.empty());
}

TEST_F(CaptureRunTest, WithoutLogOrAnalysisNoLogIsKeptAndTheEndIsSaid) {
    run_.showLog = false;
    run_.analyseImage = false;
    run_.logLines = {u"earlier"};
    ASSERT_TRUE(run_.Start(t0_));
    // With no log shown and no analysis, no stdout file is requested, so no log is written.
    EXPECT_FALSE(process_.starts[0].stdoutFile);
    ReaderWrites("001", "");
    run_.OnProcessEnded(0);
    EXPECT_EQ(run_.Result().outcome, CaptureOutcome::Done);
    EXPECT_FALSE(run_.Result().logAnalysed);
    // The earlier memo is cleared, and the new memo starts with the displayed command.
    EXPECT_EQ(run_.logLines.front(), run_.Command().display);
    EXPECT_EQ(run_.logLines.back(), u"Disk 001 read (no log analysis).");
    EXPECT_EQ(run_.Browser.kind, BrowserContent::Kind::Html);
    EXPECT_NE(run_.Browser.html.find(u"Disk 001 read"), std::u16string::npos);
}

TEST_F(CaptureRunTest, AnalysisWithoutTheReadersLinesInTheMemo) {
    run_.showLog = false;
    ASSERT_TRUE(run_.Start(t0_));
    // The log is still captured for the analysis even though its lines stay out of the memo.
    ASSERT_TRUE(process_.starts[0].stdoutFile);  // kept for the analysis
    ReaderWrites("001", "  0.0: 199 ms\n");
    run_.OnProcessEnded(0);
    EXPECT_TRUE(run_.Result().logAnalysed);
    EXPECT_EQ(std::count(run_.logLines.begin(), run_.logLines.end(), u"  0.0: 199 ms"), 0);
    EXPECT_EQ(run_.logLines.back(), run_.Result().finalLine);
}

TEST_F(CaptureRunTest, CancelRemovesThePartialFilesAndSaysSo) {
    ASSERT_TRUE(run_.Start(t0_));
    Put(Out() / "001.log", "  0.0: 199");
    Put(Out() / "001.img", "partial");
    run_.Cancel();
    EXPECT_FALSE(fs::exists(Out() / "001.log"));
    EXPECT_FALSE(fs::exists(Out() / "001.img"));
    // The removal is also reported in the memo, and the Browser no longer says "reading now".
    EXPECT_EQ(run_.logLines.back(), u"Reading disk 001 was cancelled; its partial files were removed.");
    EXPECT_EQ(run_.Browser.kind, BrowserContent::Kind::Html);
    EXPECT_EQ(run_.Browser.html.find(u"reading now"), std::u16string::npos);
}

// A run removes only the files it made: a log or picture of the disk's name
// that was there before it is the user's, kept when the run is cancelled, and
// refused (not overwritten) when the run would write it.
TEST_F(CaptureRunTest, CancelRemovesOnlyTheFilesTheRunMade) {
    struct Case {
        const char* name;
        bool showLog, analyse;
        FluxCommandForm form;
        // refused is true only where the run would write a log or picture that already exists: the
        // 2021 form with both wanted.
        bool refused;              // the run would write over the user's files
        bool logKept, svgKept;     // the user's log and picture after the cancel
    };
    const Case cases[] = {
        {"no log, no picture", false, false, FluxCommandForm::Classic2021, false, true, true},
        {"current form: no picture", false, false, FluxCommandForm::Current, false, true, true},
        {"log and picture wanted", true, true, FluxCommandForm::Classic2021, true, true, true},
    };
    run_.naming.countUp = false;
    run_.naming.diskName = u"keep";
    fs::create_directories(Out());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(Out() / "keep.log", "the user's log");
        Put(Out() / "keep.svg", "the user's picture");
        run_.showLog = c.showLog;
        run_.analyseImage = c.analyse;
        run_.commandForm = c.form;
        const bool started = run_.Start(t0_);
        EXPECT_EQ(started, !c.refused);
        if (started) {
            Put(Out() / "keep.img", "partial");
            run_.Cancel();
            EXPECT_FALSE(fs::exists(Out() / "keep.img"));
        } else {
            EXPECT_EQ(run_.Result().outcome, CaptureOutcome::ImageExists);
            EXPECT_NE(run_.Result().message.find(u"keep.log already exists"), std::u16string::npos);
        }
        EXPECT_EQ(Get(Out() / "keep.log"), "the user's log");
        EXPECT_EQ(Get(Out() / "keep.svg"), "the user's picture");
    }
    // The current form with its log: the user's picture is no concern of it.
    fs::remove(Out() / "keep.log");
    run_.showLog = true;
    run_.commandForm = FluxCommandForm::Current;
    ASSERT_TRUE(run_.Start(t0_));
    Put(Out() / "keep.log", "  0.0: 199");
    run_.Cancel();
    EXPECT_FALSE(fs::exists(Out() / "keep.log"));
    EXPECT_EQ(Get(Out() / "keep.svg"), "the user's picture");
}

// The log a failed read left is this session's: the next run of the name
// writes over it; a new session sees someone's file and refuses.
TEST_F(CaptureRunTest, AFailedReadsLogIsWrittenOverByTheNextRunOnly) {
    ASSERT_TRUE(run_.Start(t0_));
    Put(Out() / "001.log", "Error: no disk\n");
    run_.OnProcessEnded(1);
    ASSERT_EQ(run_.Result().outcome, CaptureOutcome::EndedWithoutImage);
    EXPECT_TRUE(fs::exists(Out() / "001.log"));
    // The same session may write over the log its own failed read left; the cancel then removes
    // it.
    ASSERT_TRUE(run_.Start(t0_));
    run_.Cancel();
    EXPECT_FALSE(fs::exists(Out() / "001.log"));

    Put(Out() / "001.log", "Error: no disk\n");
    FakeProcess otherProcess;
    // A fresh CaptureRun has no record of that log, takes it for the user's file and refuses.
    CaptureRun other{otherProcess};
    otherProcess.run = &other;
    other.readerProgram = run_.readerProgram;
    EXPECT_FALSE(other.Start(t0_));
    EXPECT_EQ(other.Result().outcome, CaptureOutcome::ImageExists);
    EXPECT_EQ(Get(Out() / "001.log"), "Error: no disk\n");
}

TEST_F(CaptureRunTest, CurrentCommandFormSaysThePictureIsUnavailable) {
    run_.commandForm = FluxCommandForm::Current;
    ASSERT_TRUE(run_.Start(t0_));
    // In the current form, "-c" follows "read"; the 2021 form has no such flag.
    EXPECT_EQ(process_.starts[0].arguments[1], u"-c");
    // The current form gives one note at Start, saying that no picture is available.
    ASSERT_EQ(run_.Result().notes.size(), 1u);
    ReaderWrites("001", " 0.0: ok\r\n");
    run_.OnProcessEnded(0);
    EXPECT_EQ(run_.Browser.kind, BrowserContent::Kind::Html);  // the outcome, no picture
    // That note comes again second to last in the memo, before the final line, and the saved log
    // never mentions SVG.
    EXPECT_EQ(run_.logLines[run_.logLines.size() - 2], run_.Result().notes[0]);
    EXPECT_EQ(run_.logLines.back(), run_.Result().finalLine);
    EXPECT_EQ(Get(Out() / "001.log").find("SVG"), std::string::npos);
}

TEST_F(CaptureRunTest, SettingsCarryTheReaderTexts) {
    Settings s = DefaultSettings(dir_);
    s.fluxexe = u"/opt/fe";
    s.FluxOut = u"/data";
    s.fluxOptions = u"--x";
    s.fluxCommandForm = FluxCommandForm::Current;
    // fluxexe maps to readerProgram and fluxCommandForm to commandForm; FluxOut and fluxOptions
    // pass through the run and come back on store.
    ApplyCaptureSettings(s, run_);
    EXPECT_EQ(run_.readerProgram, u"/opt/fe");
    EXPECT_EQ(run_.commandForm, FluxCommandForm::Current);
    Settings back = DefaultSettings(dir_);
    StoreCaptureSettings(run_, back);
    EXPECT_EQ(back.FluxOut, u"/data");
    EXPECT_EQ(back.fluxOptions, u"--x");
}

TEST(ElapsedText, HoursMinutesSeconds) {
    EXPECT_EQ(ElapsedText(0s), u"0:00:00");
    EXPECT_EQ(ElapsedText(59s), u"0:00:59");
    // 3661 s gives 1 h, 1 min and 1 s; a negative duration is clamped to "0:00:00".
    EXPECT_EQ(ElapsedText(3600s + 61s), u"1:01:01");
    EXPECT_EQ(ElapsedText(-5s), u"0:00:00");
}

}  // namespace
}  // namespace wp1
