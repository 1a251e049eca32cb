#include "capture/CaptureRun.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <tuple>
#include <sstream>
#include <system_error>

#include "base/TextFile.h"
#include "capture/LogAnalysis.h"
#include "base/FileIo.h"
#include "base/PathText.h"
#include "base/wbasic.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;

std::u16string Num(long long n) { return U16(std::to_string(n)); }

bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}


std::optional<std::string> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return bytes.str();
}

// What the reader says when it was given the other release's command form.
constexpr std::u16string_view kWrongFormSigns[] = {u"unrecognised flux filename", u"unrecognised format"};

bool SaysWrongForm(const std::vector<std::u16string>& lines) {
    for (const auto& line : lines)
        for (auto sign : kWrongFormSigns)
            if (line.find(sign) != std::u16string::npos) return true;
    return false;
}

}  // namespace

std::u16string FluxNotFoundMessage(std::u16string_view path) {
    return u"Flux-Engine not found: " + std::u16string(path) + u". Please check your settings.";
}

std::u16string ReaderErrorLine(std::u16string_view line) {
    return u"FluxEngine error output: " + std::u16string(line);
}

bool HoldsOnlyZeroBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char buffer[4096];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i)
            if (buffer[i] != 0) return false;
        if (in.eof()) break;
    }
    return true;
}

std::vector<std::u16string> LogLines(std::string_view bytes) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos) end = bytes.size();
        if (end > start && bytes[end - 1] == '\r') --end;
        lines.push_back(Utf8ToU16(bytes.substr(start, end - start)));
        start = next;
    }
    return lines;
}

bool AppendLogLines(const fs::path& log, const std::vector<std::u16string>& lines) {
    const std::string before = ReadBytes(log).value_or(std::string());
    const std::size_t firstEnd = before.find('\n');
    const char* eol = firstEnd != std::string::npos && firstEnd > 0 && before[firstEnd - 1] == '\r' ? "\r\n" : "\n";
    std::string text;
    if (!before.empty() && before.back() != '\n') text += eol;
    for (const auto& line : lines) text += U16ToUtf8(line) + eol;
    std::ofstream out(log, std::ios::binary | std::ios::app);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

std::u16string ElapsedText(std::chrono::steady_clock::duration elapsed) {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    const long long secs = s < 0 ? 0 : s;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", secs / 3600, secs / 60 % 60, secs % 60);
    return U16(text);
}

std::u16string HtmlEscape(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\'': out += u"&#39;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::u16string ReadingNoticeHtml(std::u16string_view diskName) {
    return u"<h1>Disk " + HtmlEscape(diskName) + u" is reading now...</h1><p>Results will be visible here soon.</p>";
}

std::u16string FinalLine(const CaptureResult& r) {
    const std::u16string disk = u"disk " + r.diskName;
    switch (r.outcome) {
    case CaptureOutcome::Done:
        if (r.verdict == LogVerdict::NoData) return u"Disk " + r.diskName + u" read, but no data was found on it.";
        if (r.problemCount > 0)
            return u"Disk " + r.diskName + u" read: " + Num(r.problemCount) +
                   (r.problemCount == 1 ? u" track made problems." : u" tracks made problems.");
        if (!r.logAnalysed) return u"Disk " + r.diskName + u" read (no log analysis).";
        return u"Disk " + r.diskName + u" read: no problems.";
    case CaptureOutcome::Cancelled:
        return u"Reading " + disk + u" was cancelled; its partial files were removed.";
    case CaptureOutcome::StartFailed:
    case CaptureOutcome::EndedWithoutImage:
        return u"Reading " + disk + u" failed: no image was written.";
    default:
        return {};
    }
}

std::u16string OutcomeHtml(const CaptureResult& r) {
    return u"<h1>" + HtmlEscape(FinalLine(r)) + u"</h1>";
}

bool CaptureRun::ConvertAfterwards() const {
    return convertAfterwards && result_.outcome == CaptureOutcome::Done && IsFile(result_.files.image);
}

void CaptureRun::Note(std::u16string text) {
    logLines.push_back(text);
    result_.notes.push_back(std::move(text));
}

void CaptureRun::Refuse(CaptureOutcome outcome, std::u16string message) {
    result_.outcome = outcome;
    result_.message = std::move(message);
}

bool CaptureRun::Prepare() {
    cancelFlag = 0;
    result_ = CaptureResult{};
    // Each run's memo begins empty: the last disk's lines are in its log.
    logLines.clear();
    if (!IsFile(PathFromText(readerProgram))) {
        Refuse(CaptureOutcome::NotFound, FluxNotFoundMessage(readerProgram));
        return false;
    }
    return true;
}

bool CaptureRun::Start(Clock::time_point now) {
    if (Running()) return false;  // one run at a time
    if (!Prepare()) return false;
    result_.diskName = naming.TakeDiskName();
    const std::u16string stem = naming.FileStem(result_.diskName);
    if (!Begin(now, ResolveCaptureFolder(captureFolder, readerProgram, captureFolderBase), stem)) return false;
    // A new disk: "Read again" waits until it is read.
    lastDisk_.reset();
    return true;
}

bool CaptureRun::ReadAgain(Clock::time_point now) {
    if (Running() || !lastDisk_) return false;
    if (!Prepare()) return false;
    result_.readNumber = lastDisk_->reads + 1;
    result_.diskName = lastDisk_->diskName + u" (read " + Num(result_.readNumber) + u")";
    return Begin(now, lastDisk_->folder, ReadStem(lastDisk_->stem, result_.readNumber));
}

bool CaptureRun::Begin(Clock::time_point now, const fs::path& folder, const std::u16string& stem) {
    if (auto problem = FileStemProblem(stem); !problem.empty()) {
        Refuse(CaptureOutcome::BadName, u"Cannot name the image \"" + stem + u"\": " + problem + u".");
        return false;
    }
    // The 2021 release reads "-o a:b.img" as the file a with the modifier b.img.
    if (commandForm == FluxCommandForm::Classic2021 && stem.find(u':') != std::u16string::npos) {
        Refuse(CaptureOutcome::BadName, u"Cannot name the image \"" + stem +
                                            u"\": the 2021 command form of FluxEngine takes no \":\" in the image name.");
        return false;
    }
    result_.files = MakeCaptureFiles(folder, stem);
    const CaptureFiles& files = result_.files;

    // An image left from an earlier run would end the wait at once and be
    // taken for this disk's image; it is neither used nor overwritten.
    if (PathExists(files.image)) {
        Refuse(CaptureOutcome::ImageExists,
               u"The image " + TextOfPath(files.image) +
                   u" already exists. Choose another disk name or move the old image away.");
        return false;
    }
    // The log and the picture this run writes, when it writes them: a file of
    // that name is the user's and is neither overwritten nor removed, unless
    // an earlier run of this session left it (the log of a failed read).
    const bool keepLog = showLog || analyseImage, writeSvg = analyseImage && FormWritesSvg(commandForm);
    std::vector<fs::path> made{files.image};
    for (const auto& [file, what, wanted] : {std::tuple{files.log, u"log", keepLog}, std::tuple{files.svg, u"picture", writeSvg}}) {
        if (!wanted) continue;
        const bool ours = std::find(madeBefore_.begin(), madeBefore_.end(), file) != madeBefore_.end();
        if (PathExists(file) && !ours) {
            Refuse(CaptureOutcome::ImageExists, u"The " + std::u16string(what) + u" " + TextOfPath(file) +
                                                    u" already exists. Choose another disk name or move the old " +
                                                    std::u16string(what) + u" away.");
            return false;
        }
        made.push_back(file);
    }

    std::error_code ec;
    fs::create_directories(files.folder, ec);
    if (ec) {
        Refuse(CaptureOutcome::FolderFailed, u"Cannot create the folder " + TextOfPath(files.folder) + u": " +
                                                 Utf8ToU16(ec.message()));
        return false;
    }

    Browser = BrowserContent{BrowserContent::Kind::Html, ReadingNoticeHtml(result_.diskName), {}};
    fs::path optionsBase = optionsFolder;
    if (optionsBase.empty()) optionsBase = fs::current_path(ec);
    // The log is kept whenever it is shown or analysed.
    command_ = BuildFluxCommand(commandForm, PathFromText(readerProgram), files, analyseImage, keepLog, readerOptions,
                                optionsBase);
    made_ = std::move(made);
    logLines.push_back(command_.display);
    if (analyseImage && !FormWritesSvg(commandForm))
        Note(u"The current FluxEngine command form cannot write an SVG picture: "
             u"no disk analysis picture for this disk.");

    phase_ = CapturePhase::Reading;
    start_ = imageSeen_ = now;
    elapsed = ElapsedText({});
    started_ = processEnded_ = killOnStart_ = false;
    process_.Start(command_);  // may answer at once through OnStarted / OnStartFailed
    return true;
}

void CaptureRun::OnStarted() {
    started_ = true;
    if (killOnStart_) {
        killOnStart_ = false;
        process_.Kill();
    }
}

void CaptureRun::OnStartFailed(int code, std::u16string_view message) {
    killOnStart_ = false;
    if (phase_ != CapturePhase::Reading || started_) return;
    // The reader, named with the system's reason.
    const std::u16string reason = TextOfPath(command_.program) + u": " + std::u16string(message);
    result_.message = u"FluxEngine-Result: " + Num(code) + u":\n" + reason;
    logLines.push_back(u"FluxEngine-Result: " + Num(code) + u":");
    logLines.push_back(reason);
    processEnded_ = true;
    // The reader never ran: what its start made (an empty log) goes.
    RemoveMade();
    EndRun(CaptureOutcome::StartFailed);
}

void CaptureRun::Cancel() {
    cancelFlag = 1;
    if (!Running()) return;
    if (!processEnded_) {
        if (started_) process_.Kill();
        else killOnStart_ = true;
    }
    // What the stopped reader wrote is incomplete: the files this run made
    // go, nothing that was there before it.
    RemoveMade();
    EndRun(CaptureOutcome::Cancelled);
}

void CaptureRun::CancelForClose() {
    if (Running()) Cancel();
}

void CaptureRun::OnTick(Clock::time_point now) {
    switch (phase_) {
    case CapturePhase::Idle:
        return;
    case CapturePhase::Reading:
        elapsed = ElapsedText(now - start_);
        if (IsFile(result_.files.image)) EnterFinishing(now);
        return;
    case CapturePhase::Finishing:
        if (now - imageSeen_ >= logWait) Complete();
        return;
    }
}

void CaptureRun::OnReaderError(std::u16string_view line) {
    if (!Running()) return;  // a stopped reader's last words belong to no run
    result_.readerErrors.emplace_back(line);
    logLines.push_back(ReaderErrorLine(line));
}

void CaptureRun::OnProcessEnded(int exitCode) {
    if (!Running() || processEnded_) return;
    processEnded_ = true;
    result_.exitCode = exitCode;
    if (phase_ == CapturePhase::Reading) {
        if (!IsFile(result_.files.image)) {
            EndWithoutImage();
            return;
        }
        phase_ = CapturePhase::Finishing;
    }
    Complete();
}

void CaptureRun::EnterFinishing(Clock::time_point now) {
    phase_ = CapturePhase::Finishing;
    imageSeen_ = now;
    // The reader writes the image last; once it has ended, its log is whole.
    if (processEnded_) Complete();
}

void CaptureRun::EndWithoutImage() {
    // Show what the reader said, then why the run ended.
    std::vector<std::u16string> log;
    if (showLog) {
        if (auto bytes = ReadBytes(result_.files.log)) {
            log = LogLines(*bytes);
            logLines = log;
            for (const auto& e : result_.readerErrors) logLines.push_back(ReaderErrorLine(e));
        }
    }
    std::u16string& m = result_.message;
    m = u"FluxEngine ended with exit code " + Num(*result_.exitCode) + u" without writing the image " +
        TextOfPath(result_.files.image);
    if (!command_.fluxSource.empty()) m += u" from the flux file " + command_.fluxSource;
    if (SaysWrongForm(result_.readerErrors) || SaysWrongForm(log)) m += u": " + std::u16string(kOtherFormHint);
    m += u".";
    logLines.push_back(m);
    if (showLog && IsFile(result_.files.log)) {
        std::vector<std::u16string> added;
        for (const auto& e : result_.readerErrors) added.push_back(ReaderErrorLine(e));
        added.push_back(m);
        AppendLogLines(result_.files.log, added);
    }
    EndRun(CaptureOutcome::EndedWithoutImage);
}

void CaptureRun::AnalyseLogFile() {
    const fs::path& log = result_.files.log;
    auto bytes = IsFile(log) ? ReadBytes(log) : std::nullopt;
    if (!bytes) {
        Note(u"The log " + TextOfPath(log) + u" was not written: no analysis of this disk.");
        return;
    }
    std::vector<std::u16string> lines = LogLines(*bytes);
    const LogReport report =
        AnalyseLog(lines, result_.diskName, elapsed, HoldsOnlyZeroBytes(result_.files.image));
    // Below the reader's own lines: its error output, then the analysis.
    std::vector<std::u16string> added;
    for (const auto& e : result_.readerErrors) added.push_back(ReaderErrorLine(e));
    added.insert(added.end(), report.lines.begin(), report.lines.end());
    logLines = std::move(lines);
    logLines.insert(logLines.end(), added.begin(), added.end());
    result_.problemCount = report.problemCount;
    result_.verdict = report.verdict;
    result_.analysis = report.lines;
    result_.logAnalysed = true;
    const bool saved = AppendLogLines(log, added);
    // Remarks made before the log replaced the memo stay in view below it.
    logLines.insert(logLines.end(), result_.notes.begin(), result_.notes.end());
    if (!showLog) {
        // The reader's own lines are not wanted: the command, then the analysis.
        std::vector<std::u16string> shown{command_.display};
        shown.insert(shown.end(), added.begin(), added.end());
        shown.insert(shown.end(), result_.notes.begin(), result_.notes.end());
        logLines = std::move(shown);
    }
    if (!saved) Note(u"The analysis could not be written into the log " + TextOfPath(log) + u".");
}

void CaptureRun::Complete() {
    if (started_ && !processEnded_) {
        // The reader writes the image last; one still running logWait later
        // hangs and would block the next run.
        process_.Kill();
        Note(u"FluxEngine had not ended " + Num(std::chrono::duration_cast<std::chrono::seconds>(logWait).count()) +
             u" s after writing the image and was stopped.");
    }
    if (showLog || analyseImage) AnalyseLogFile();
    if (!result_.logAnalysed && HoldsOnlyZeroBytes(result_.files.image)) {
        // Without a log the image alone tells.
        result_.verdict = LogVerdict::NoData;
        Note(std::u16string(kNoDataRead));
    }
    if (analyseImage && FormWritesSvg(commandForm)) {
        if (IsFile(result_.files.svg))
            Browser = BrowserContent{BrowserContent::Kind::Svg, {}, result_.files.svg};
        else
            Note(u"The picture " + TextOfPath(result_.files.svg) + u" was not written.");
    }
    if (result_.readNumber == 1) {
        // The image is there: the next disk gets the next number (this name
        // is taken now and would be refused).
        result_.countedUp = naming.countUp;
        naming.CountUp();
        lastDisk_ = CapturedDisk{result_.files.folder, result_.files.stem, result_.diskName, 1};
    } else if (lastDisk_) {
        // A further read of the same disk: the counter stays.
        lastDisk_->reads = result_.readNumber;
    }
    EndRun(CaptureOutcome::Done);
}

void CaptureRun::RemoveMade() {
    std::error_code ec;
    for (const fs::path& f : made_) {
        fs::remove(f, ec);
        std::erase(madeBefore_, f);
    }
    made_.clear();
}

void CaptureRun::LeaveMade() {
    for (const fs::path& f : made_)
        if (PathExists(f) && std::find(madeBefore_.begin(), madeBefore_.end(), f) == madeBefore_.end())
            madeBefore_.push_back(f);
    made_.clear();
}

void CaptureRun::EndRun(CaptureOutcome outcome) {
    // A failed read's log stays for the user to read, and a later run of the
    // same name may write over it; a read that wrote its image keeps its files.
    if (outcome == CaptureOutcome::EndedWithoutImage) LeaveMade();
    if (outcome == CaptureOutcome::Done) {
        for (const fs::path& f : made_) std::erase(madeBefore_, f);
        made_.clear();
    }
    result_.outcome = outcome;
    phase_ = CapturePhase::Idle;
    // Every end says what happened, in the memo and, without a picture,
    // in the browser instead of the reading notice.
    result_.finalLine = FinalLine(result_);
    logLines.push_back(result_.finalLine);
    if (Browser.kind != BrowserContent::Kind::Svg)
        Browser = BrowserContent{BrowserContent::Kind::Html, OutcomeHtml(result_), {}};
}

}  // namespace wp1
