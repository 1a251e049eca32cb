// One capture run: start the flux reader for the next floppy, wait for its
// image, analyse its log, show its picture of the disk and count the disk
// number up.
//
// The run is a state machine driven by events, so the window (a process
// object and a timer) and the command line (a POSIX child and a sleep loop)
// drive the same flow:
//
//   Start(now)      "Start"; calls FluxProcess::Start
//   ReadAgain(now)  "Read again": the last disk once more, as a further read
//   OnStarted() / OnStartFailed  the launcher's answer (during Start or later)
//   OnTick(now)                  every 100-250 ms while Running(): renews the
//                                elapsed time, looks for the image, bounds the
//                                wait for the log
//   OnReaderError(line)          a line the reader wrote on its error output
//   OnProcessEnded(exitCode)     the reader ended (after its last error line)
//   Cancel()        "Cancel": calls FluxProcess::Kill, ends the run
//   CancelForClose()             the window's close query
//
// After each event the front end shows the state: Running() (the activity
// indicator), elapsed, logLines, Browser, and once the run is over
// Result() (a message to show in a box, the outcome, the problem count).
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "capture/DiskNaming.h"
#include "capture/FluxCommand.h"
#include "capture/FluxCommandForm.h"
#include "capture/LogAnalysis.h"

namespace wp1 {


// Starts and ends the flux reader. The window implements it with a process
// object, wp1conv with posix_spawn.
class FluxProcess {
public:
    virtual ~FluxProcess() = default;
    // Starts the command: the program with its arguments in the working
    // folder, its standard output into stdoutFile when one is given. The
    // outcome comes back through CaptureRun::OnStarted or OnStartFailed,
    // from within this call or later; the end through OnProcessEnded.
    virtual void Start(const FluxCommand& command) = 0;
    // Ends the reader if it runs.
    virtual void Kill() = 0;
};

enum class CapturePhase {
    Idle,       // no run
    Reading,    // the reader is started or runs; waiting for the image
    Finishing,  // the image is there; waiting (bounded) for the reader to end
};

enum class CaptureOutcome {
    None,               // no run yet
    Done,               // the image was written
    Cancelled,          // "Cancel" or the close query ended the run
    NotFound,           // no file at the reader's path
    BadName,            // the file stem cannot name a file
    ImageExists,        // an image of this name is already in the capture folder, or a
                        // log or picture the run would write (not one an earlier run left)
    FolderFailed,       // the capture folder could not be created
    StartFailed,        // the reader could not be started
    EndedWithoutImage,  // the reader ended without writing the image
};

struct CaptureResult {
    CaptureOutcome outcome = CaptureOutcome::None;
    // For NotFound, BadName, ImageExists, FolderFailed: the text of a message
    // box. For StartFailed and EndedWithoutImage: the line added to logLines.
    std::u16string message;
    std::u16string diskName;
    CaptureFiles files;
    std::optional<int> exitCode;     // the reader's, when it ended during the run
    bool logAnalysed = false;        // the log was read, analysed and the analysis appended
    unsigned problemCount = 0;       // tracks that made problems
    LogVerdict verdict = LogVerdict::Good;  // of the log, or of the image alone without one
    bool countedUp = false;          // the counter advanced
    std::vector<std::u16string> analysis;  // the lines the analysis added below the log
    std::vector<std::u16string> notes;     // remarks of the run (no picture, no log, ...)
    std::vector<std::u16string> readerErrors;  // the reader's error output, line by line
    std::u16string finalLine;        // the run's last line in the log memo (see FinalLine)
    // Which read of the disk this run is: 1 for a run of "Start", 2, 3, ...
    // for the runs of "Read again" (their files are STEM.r2.img, ...).
    int readNumber = 1;
};

// The disk the last run of "Start" captured in this session, and how many
// reads of it there are: the first read, and every read again that wrote
// its image.
struct CapturedDisk {
    std::filesystem::path folder;
    std::u16string stem;
    std::u16string diskName;
    int reads = 1;
};

// The last line of every run that started: how it ended, in one line.
//   Done:       "Disk NAME read: no problems." / "... read: N tracks made problems."
//               / "... read, but no data was found on it."
//   Cancelled:  "Reading disk NAME was cancelled; its partial files were removed."
//   failures:   "Reading disk NAME failed: no image was written."
std::u16string FinalLine(const CaptureResult& result);

// What the browser shows after a run that left no picture: the final line.
std::u16string OutcomeHtml(const CaptureResult& result);

// What the browser shows: the HTML notice while a disk is read, then the SVG.
struct BrowserContent {
    enum class Kind { None, Html, Svg };
    Kind kind = Kind::None;
    std::u16string html;
    std::filesystem::path svg;
};

class CaptureRun {
public:
    using Clock = std::chrono::steady_clock;

    explicit CaptureRun(FluxProcess& process) : process_(process) {}

    // ---- the controls of page 0 that shape a run
    std::u16string readerProgram = u"Z:\\WP1\\fluxengine.exe";
    std::u16string captureFolder = u"Images";
    std::u16string convertFolder = u"Z:\\WP1\\Disks";  // stored only
    std::u16string readerOptions;
    bool analyseImage = true;      // "Analyse of image": SVG picture and log analysis
    bool showLog = true;           // "Show log after reading": the reader's own lines in the memo
    bool convertAfterwards = false;  // "Convert after reading complete"
    FluxCommandForm commandForm = FluxCommandForm::Classic2021;
    DiskNaming naming;
    // The folder the user typed the optional parameters in (the command
    // line's current folder); their relative paths are resolved against it.
    // Empty: the process's current folder.
    std::filesystem::path optionsFolder;
    // The folder a relative capture folder lies in (the command line's
    // current folder for --out). Empty: the flux reader's folder, as the
    // setting's caption says.
    std::filesystem::path captureFolderBase;
    // How long to wait, after the image appeared, for the reader to end and
    // finish its log; a reader still running then is stopped.
    Clock::duration logWait = std::chrono::seconds(5);

    // The four flux reader texts and the command form, from and to settings.

    // ---- events
    // "Start". Returns true when the reader is being started; false when the
    // run was refused (see Result()) or one is already running.
    bool Start(Clock::time_point now);
    // "Read again": reads the disk of the last run of "Start" once more into
    // STEM.rN.img (N = its reads so far + 1), with the settings as they are
    // now but the folder and name of that disk. The counter does not move.
    // Returns false, as Start, when refused or when there is no such disk.
    bool ReadAgain(Clock::time_point now);
    // "Cancel": at any time; outside a run it has no effect.
    void Cancel();
    // The close query: ends a running capture (and its reader).
    void CancelForClose();
    void OnStarted();
    // code and message: the system's error code and its text.
    void OnStartFailed(int code, std::u16string_view message);
    // A line of the reader's error output: shown in the memo and kept in the
    // log, marked as the reader's.
    void OnReaderError(std::u16string_view line);
    void OnProcessEnded(int exitCode);
    void OnTick(Clock::time_point now);

    // ---- what the window shows
    bool Running() const { return phase_ != CapturePhase::Idle; }
    CapturePhase Phase() const { return phase_; }
    std::u16string elapsed;            // elapsed time, h:mm:ss
    std::vector<std::u16string> logLines; // log memo
    BrowserContent Browser;
    int cancelFlag = 0;            // the cancel flag
    const CaptureResult& Result() const { return result_; }
    const FluxCommand& Command() const { return command_; }
    // The disk "Read again" reads, once a run of "Start" wrote its image.
    const std::optional<CapturedDisk>& LastDisk() const { return lastDisk_; }
    bool CanReadAgain() const { return !Running() && lastDisk_.has_value(); }
    // True after a run that wrote its image when "Convert after reading
    // complete" is ticked: the window then opens the image in the browser.
    bool ConvertAfterwards() const;

private:
    // A new run's fresh result and memo; false (the run refused) when there is
    // no reader.
    bool Prepare();
    bool Begin(Clock::time_point now, const std::filesystem::path& folder, const std::u16string& stem);
    void Refuse(CaptureOutcome outcome, std::u16string message);
    void Note(std::u16string text);
    void EnterFinishing(Clock::time_point now);
    void Complete();
    void EndWithoutImage();
    void AnalyseLogFile();
    void AppendToLog(const std::vector<std::u16string>& lines);
    void EndRun(CaptureOutcome outcome);
    // Removes the files this run made, as far as they are there.
    void RemoveMade();
    // The files this run made that a failed run leaves behind.
    void LeaveMade();

    FluxProcess& process_;
    // The files this run writes: none of them was there when it began, or an
    // earlier run of this object left it (madeBefore_). Only these are ever
    // removed.
    std::vector<std::filesystem::path> made_;
    std::vector<std::filesystem::path> madeBefore_;
    CapturePhase phase_ = CapturePhase::Idle;
    CaptureResult result_;
    FluxCommand command_;
    std::optional<CapturedDisk> lastDisk_;
    Clock::time_point start_{};
    Clock::time_point imageSeen_{};
    bool started_ = false;
    bool processEnded_ = false;
    bool killOnStart_ = false;
};

// Elapsed time as h:mm:ss.
std::u16string ElapsedText(std::chrono::steady_clock::duration elapsed);

// The notice shown while a disk is read; the name is escaped for HTML.
std::u16string ReadingNoticeHtml(std::u16string_view diskName);

std::u16string HtmlEscape(std::u16string_view text);

// The message when the reader's file is missing.
std::u16string FluxNotFoundMessage(std::u16string_view path);

// How a line of the reader's error output is shown in the memo and the log.
std::u16string ReaderErrorLine(std::u16string_view line);

// Added to the message of a failed read when the reader did not understand
// the command form it was given.
inline constexpr std::u16string_view kOtherFormHint =
    u"the reader may need the other command form (settings: command form)";

// True when a file holds no byte other than zero (or none at all).
bool HoldsOnlyZeroBytes(const std::filesystem::path& file);

// Appends lines to a log as UTF-8, with the line end the log already uses
// (LF unless its first line ends in CR LF). The log's own bytes stay as they
// are; a last line without a line end gets one first.
bool AppendLogLines(const std::filesystem::path& log, const std::vector<std::u16string>& lines);

// A log's bytes as lines for the memo (UTF-8; CR before LF dropped).
std::vector<std::u16string> LogLines(std::string_view bytes);

}  // namespace wp1
