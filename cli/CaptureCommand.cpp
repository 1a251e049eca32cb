// wp1conv capture: one run of the flux reader for one floppy, with the same
// naming, log analysis and settings as the window's "Read new WP-Floppy" page.
#include <charconv>
#include <csignal>
#include <optional>
#include <ostream>
#include <thread>

#include "settings/Settings.h"
#include "capture/CaptureRun.h"
#include "cli/CliUtil.h"
#include "cli/Command.h"
#include "cli/Help.h"
#include "cli/Messages.h"
#include "cli/Interrupt.h"
#include "cli/ReaderProcess.h"
#include "cli/Terminal.h"
#include "base/wbasic.h"

namespace wp1::cli {
namespace {

namespace fs = std::filesystem;

// The image was written, but with neither log nor picture nothing was
// analysed: not a good read, and not a failed one.
constexpr int kExitNotAnalysed = 3;

// How often the run looks for the image and renews the elapsed time.
constexpr auto kTick = std::chrono::milliseconds(100);
// How long a cancelled reader gets to end before it is killed hard.
constexpr auto kKillGrace = std::chrono::milliseconds(2000);

// Each field stays empty unless its option was given, so Configure replaces only what was named
// and keeps the settings file's values or the defaults otherwise.
struct Options {
    std::optional<fs::path> settingsFile;
    std::optional<std::string> fluxengine, out, name, prefix, postfix, fluxOptions, commandForm;
    std::optional<long long> count;
    std::optional<int> width;
    std::optional<double> logWaitSeconds;
    bool noSvg = false, noLog = false;
};

// Built once, on the first call, and shared by Spec, Parse and the help; the long names here are
// the strings Parse compares against.
const CommandSpec& CaptureSpec() {
    static const CommandSpec spec{
        "capture",
        "read one floppy with the flux reader into a disk image",
        "wp1conv capture [OPTIONS]\n",
        "Runs the flux reader once for the floppy in the drive, waits for the image,\n"
        "analyses the reader's log track by track and prints the result.\n",
        {{"",
          {{"--settings", 0, ValueKind::Required, "FILE", "take the defaults from a typcon.ini", Completion::Files},
           {"--fluxengine", 0, ValueKind::Required, "PATH", "the flux reader's executable", Completion::Files},
           {"--out", 'o', ValueKind::Required, "DIR",
            "capture folder for the image, its log and picture\n(relative: from the current folder; default Images\n"
            "there, or the settings file's, under the reader's)",
            Completion::Folders},
           {"--name", 0, ValueKind::Required, "NAME", "disk name as given (no counting)"},
           {"--count", 0, ValueKind::Required, "N", "disk number (default 1) ..."},
           {"--width", 0, ValueKind::Required, "W", "... with leading zeros up to W digits (default 3)"},
           {"--prefix", 0, ValueKind::Required, "TEXT", "put TEXT before the disk name"},
           {"--postfix", 0, ValueKind::Required, "TEXT", "put TEXT after the disk name"},
           {"--no-svg", 0, ValueKind::None, {}, "no SVG picture of the disk"},
           {"--no-log", 0, ValueKind::None, {}, "no log file, no analysis"},
           {"--options", 0, ValueKind::Required, "\"...\"",
            "further parameters for the reader (relative file\npaths in them are taken from the current folder)"},
           {"--command-form", 0, ValueKind::Required, "F", "2021 (default) or current; current has no SVG picture",
            Completion::Words, "2021 current"},
           {"--log-wait", 0, ValueKind::Required, "SECONDS",
            "wait for the reader to end after the image (default 5)"}}}},
        "Exit status: 0 good read; 1 failed, problem or empty read; 2 usage errors;\n"
        "3 image written but not analysed (--no-log --no-svg: no log was kept);\n"
        "128 + the signal after Ctrl-C (130), SIGTERM (143) or SIGHUP (129), which\n"
        "cancel the run and end the reader.\n",
        Completion::None};
    return spec;
}

template <typename T>
T Number(std::string_view option, const std::string& text) {
    T value{};
    // from_chars must use up the whole text. "12x" fails the end check, and "" and values out of
    // T's range fail through ec. A leading "+" or blank also fails, because from_chars does not
    // skip or accept them.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        throw UsageError(std::string(option) + " needs a number, not '" + text + "'");
    return value;
}

Options Parse(const std::vector<std::string>& args) {
    Options o;
    const ParsedArgs parsed = ParseArgs(args, CaptureSpec().groups);
    // capture takes no inputs, so any word that is not an option is a usage error.
    if (!parsed.inputs.empty()) throw UsageError("unknown argument '" + parsed.inputs.front() + "'");
    for (const ParsedOption& p : parsed.options) {
        const std::string_view a = p.name;
        // Every option read through *p.value is Required in CaptureSpec, so ParseArgs has set its
        // value or thrown.
        if (a == "--settings") o.settingsFile = ArgPath(*p.value);
        else if (a == "--fluxengine") o.fluxengine = *p.value;
        else if (a == "--out") o.out = *p.value;
        else if (a == "--name") o.name = *p.value;
        else if (a == "--count") o.count = Number<long long>(a, *p.value);
        else if (a == "--width") o.width = Number<int>(a, *p.value);
        else if (a == "--prefix") o.prefix = *p.value;
        else if (a == "--postfix") o.postfix = *p.value;
        else if (a == "--options") o.fluxOptions = *p.value;
        else if (a == "--command-form") o.commandForm = *p.value;
        else if (a == "--log-wait") o.logWaitSeconds = Number<double>(a, *p.value);
        else if (a == "--no-svg") o.noSvg = true;
        else if (a == "--no-log") o.noLog = true;
    }
    // A fixed name switches counting off in Configure, so a counter or its width would have
    // nothing to act on.
    if (o.name && (o.count || o.width)) throw UsageError("--name cannot be combined with --count or --width");
    if (o.commandForm && !ParseFluxCommandForm(*o.commandForm))
        throw UsageError("--command-form must be 2021 or current, not '" + *o.commandForm + "'");
    // Range checks come after all options are read, so the message names the option whatever order
    // the options came in.
    if (o.width && (*o.width < 0 || *o.width > 255)) throw UsageError("--width must be between 0 and 255");
    if (o.logWaitSeconds && (*o.logWaitSeconds < 0 || *o.logWaitSeconds > 3600))
        throw UsageError("--log-wait must be between 0 and 3600 seconds");
    return o;
}

// Settings file values first, then the options given. A capture folder given
// here is taken from the current folder.
void Configure(CaptureRun& run, const Options& o) {
    // Called after the settings file was applied, so each option given here replaces the file's
    // value.
    if (o.fluxengine) run.readerProgram = Utf8ToU16(*o.fluxengine);
    if (o.out) {
        run.captureFolder = Utf8ToU16(*o.out);
        std::error_code ec;
        // On failure current_path(ec) sets ec and returns an empty path, and the run proceeds with
        // that empty base.
        run.captureFolderBase = fs::current_path(ec);
    }
    if (o.fluxOptions) run.readerOptions = Utf8ToU16(*o.fluxOptions);
    if (o.commandForm) run.commandForm = *ParseFluxCommandForm(*o.commandForm);
    if (o.logWaitSeconds)
        run.logWait = std::chrono::duration_cast<CaptureRun::Clock::duration>(
            std::chrono::duration<double>(*o.logWaitSeconds));
    // Both are assigned on every call, not only when a flag is given, so they end up true unless
    // --no-svg or --no-log was given, whatever the settings file held.
    run.analyseImage = !o.noSvg;
    run.showLog = !o.noLog;

    DiskNaming& n = run.naming;
    if (o.name) {
        // A given name is used as it stands: counting up is switched off, which is why Parse
        // refuses --count and --width with it.
        n.countUp = false;
        n.diskName = Utf8ToU16(*o.name);
    }
    if (o.count) n.counter = *o.count;
    if (o.width) n.counterWidth = *o.width;
    if (o.prefix) {
        n.usePrefix = true;
        n.prefix = Utf8ToU16(*o.prefix);
    }
    if (o.postfix) {
        n.usePostfix = true;
        n.postfix = Utf8ToU16(*o.postfix);
    }
}

void PrintLines(std::ostream& out, const std::vector<std::u16string>& lines) {
    for (const auto& line : lines) out << U16ToUtf8(line) << "\n";
}

// Turns the run's result into output and an exit status. Only a Done outcome prints the image and
// analysis; Cancelled gives 128 + the signal, and any other outcome prints its message and gives
// kExitFailed.
int Report(const CaptureRun& run, std::ostream& out, std::ostream& err) {
    const CaptureResult& r = run.Result();
    switch (r.outcome) {
    case CaptureOutcome::Done:
        break;
    case CaptureOutcome::Cancelled:
        err << "wp1conv capture: cancelled after " << U16ToUtf8(run.elapsed) << "; the reader was stopped\n";
        return InterruptExitStatus();
    default:
        err << "wp1conv capture: " << U16ToUtf8(r.message) << "\n";
        return kExitFailed;
    }

    out << "Image: " << r.files.image.string() << "\n";
    // The log's analysis replaces the elapsed-time line; without it only the time is printed.
    if (r.logAnalysed)
        PrintLines(out, r.analysis);
    else
        out << "Reading out done in " << U16ToUtf8(run.elapsed) << " (h:m:s)\n";
    for (const auto& note : r.notes) err << "wp1conv capture: " << U16ToUtf8(note) << "\n";

    // With an analysed log its verdict alone decides: Good gives kExitOk, anything else
    // kExitFailed.
    if (r.logAnalysed) return r.verdict == LogVerdict::Good ? kExitOk : kExitFailed;
    // A reader exit code other than 0, or a verdict that is not Good, fails the run even when
    // there was no log to analyse.
    if (r.exitCode.value_or(0) != 0 || r.verdict != LogVerdict::Good) return kExitFailed;
    if (run.showLog || run.analyseImage) return kExitFailed;  // the log was asked for: the read could not be checked
    // Without a log nothing tells whether the disk was read whole.
    err << "wp1conv capture: no log was kept, so the read was not analysed\n";
    // Reached only when showLog and analyseImage are both false (--no-log and --no-svg), the
    // reader exited with 0 and the verdict is Good.
    return kExitNotAnalysed;
}

class CaptureCommand final : public Command {
public:
    const CommandSpec& Spec() const override { return CaptureSpec(); }

    // Parses the options first, then builds the run from the defaults, the settings file and the
    // options, in that order. It then starts the reader and polls it until it ends, and reaps it
    // before reporting.
    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        Options o;
        try {
            o = Parse(args);
        } catch (const UsageError& e) {
            return UsageFailure(err, Spec(), e.what());
        }

        const std::unique_ptr<ReaderProcess> process = MakeReaderProcess();
        // process is declared before run, so it is destroyed after it; run holds the process, and
        // Attach hands the run back to the process.
        CaptureRun run(*process);
        process->Attach(run);
        // Without a setting: the reader on PATH or beside wp1conv, the
        // capture folder Images in the current folder.
        run.readerProgram = DefaultReaderProgram(ProgramFolder());
        std::error_code ec;
        // The default base for a relative capture folder is the current folder; a settings file
        // clears it again below.
        run.captureFolderBase = fs::current_path(ec);
        if (o.settingsFile) {
            Settings s = DefaultSettings(fs::current_path());
            // The reader found on PATH or beside wp1conv is put into the settings before the file
            // is read.
            s.fluxexe = run.readerProgram;
            try {
                // A settings file that is not there is a usage error; one that cannot be read as
                // settings fails with kExitFailed.
                if (!ReadIni(*o.settingsFile, s)) return UsageFailure(err, Spec(), NoSuchFile(*o.settingsFile));
            } catch (const SettingsError& e) {
                err << "wp1conv capture: " << e.what() << "\n";
                return kExitFailed;
            }
            ApplyCaptureSettings(s, run);
            // A relative folder of the settings lies under the reader's, as in the window.
            run.captureFolderBase.clear();
        }
        Configure(run, o);

        // Ctrl-C, termination and a closed terminal cancel the run while it
        // lasts: the reader never outlives wp1conv.
        const InterruptScope interrupts;
        // A run that cannot start is reported at once, with the outcome Start left.
        if (!run.Start(CaptureRun::Clock::now())) return Report(run, out, err);
        out << "Reading disk " << U16ToUtf8(run.Result().diskName) << ": " << U16ToUtf8(run.Command().display)
            << std::endl;

        // Index of the first reader error not yet printed, so each error is printed once although
        // showErrors runs on every tick and again after Reap.
        std::size_t errorsShown = 0;
        auto showErrors = [&] {
            const auto& errors = run.Result().readerErrors;
            for (; errorsShown < errors.size(); ++errorsShown)
                err << U16ToUtf8(ReaderErrorLine(errors[errorsShown])) << "\n";
        };
        // Each tick turns an interrupt into Cancel, polls the process, lets the run check for the
        // image, and prints new errors. It sleeps only while still running, so the loop ends
        // without a last 100 ms wait.
        while (run.Running()) {
            if (Interrupted()) run.Cancel();
            process->Poll();
            run.OnTick(CaptureRun::Clock::now());
            showErrors();
            if (run.Running()) std::this_thread::sleep_for(kTick);
        }
        // Gives the reader kKillGrace to end before it is killed, then prints errors that came in
        // meanwhile.
        process->Reap(kKillGrace);  // a cancelled or stopped reader
        showErrors();
        return Report(run, out, err);
    }
};

}  // namespace

std::unique_ptr<Command> MakeCaptureCommand() { return std::make_unique<CaptureCommand>(); }

}  // namespace wp1::cli
