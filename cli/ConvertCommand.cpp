// wp1conv convert: the batch runs of the window from the command line. A disk
// image gets the whole-image run, a folder the folder run, a document file the
// same saves for that one document - through the same core Exporter, so the
// files are exactly those the window writes for the same input and options.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <optional>
#include <ostream>
#include <sstream>

#include "cli/CliUtil.h"
#include "cli/Command.h"
#include "cli/ConvOptions.h"
#include "base/wbasic.h"
#include "export/ExportName.h"
#include "export/Exporter.h"
#include "image/DiskImage.h"
#include "base/FileIo.h"
#include "export/ShowFile.h"

namespace wp1::cli {
namespace {

namespace fs = std::filesystem;

volatile std::sig_atomic_t gInterrupted = 0;
extern "C" void OnInterrupt(int) { gInterrupted = 1; }

// A program text or message on one line, names from disks escaped.
std::string OneLine(std::u16string_view text) {
    std::u16string t(text);
    for (char16_t& c : t) {
        if (c == u'\r' || c == u'\n') c = u' ';
    }
    return Printable(t);
}

struct ConvertArgs {
    OutputTypes types;
    std::optional<fs::path> out;
    TextEncoding encoding = TextEncoding::Cp1252;
    std::vector<fs::path> inputs;
};

constexpr const char* kUsage =
    "usage: wp1conv convert [--to TYPES] [--out DIR] [--encoding cp1252|utf-8] [OPTIONS] INPUT...\n";

// "rtf,txt" -> the output types.
OutputTypes ParseTypes(const std::string& list) {
    OutputTypes types;
    std::stringstream in(list);
    std::string name;
    bool any = false;
    while (std::getline(in, name, ',')) {
        if (name == "rtf") {
            types.chk_toR = true;
        } else if (name == "rtf-float") {
            types.chk_toRF = true;
        } else if (name == "txt") {
            types.chk_toT = true;
        } else if (name == "txt-float") {
            types.chk_toTF = true;
        } else if (name == "all") {
            types.SetAllTypes(true);
        } else {
            throw UsageError("unknown output type '" + name + "' (use rtf, rtf-float, txt, txt-float or all)");
        }
        any = true;
    }
    if (!any) throw UsageError("--to needs at least one output type");
    return types;
}

TextEncoding ParseEncoding(const std::string& name) {
    if (name == "cp1252" || name == "windows-1252") return TextEncoding::Cp1252;
    if (name == "utf-8" || name == "utf8") return TextEncoding::Utf8;
    throw UsageError("unknown encoding '" + name + "' (use cp1252 or utf-8)");
}

// Throws UsageError.
ConvertArgs Parse(const std::vector<std::string>& args, ConvOptions& conv) {
    ConvertArgs a;
    a.types.chk_toR = a.types.chk_toT = true;
    for (std::size_t i = 0; i < args.size();) {
        if (conv.Take(args, i)) continue;
        const std::string& arg = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
            return args[i + 1];
        };
        if (arg == "--to") {
            a.types = ParseTypes(value());
            i += 2;
        } else if (arg == "--out") {
            a.out = ArgPath(value());
            i += 2;
        } else if (arg == "--encoding") {
            a.encoding = ParseEncoding(value());
            i += 2;
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError("unknown option " + arg);
        } else {
            a.inputs.push_back(ArgPath(arg));
            ++i;
        }
    }
    if (a.inputs.empty()) throw UsageError("no input given (a disk image, a folder of images or a document file)");
    conv.Load();
    return a;
}

// Questions of the show flow are answered Yes: a damaged document is converted
// as far as it can be read, with a warning.
class CliShowUi final : public ShowFileUi {
public:
    explicit CliShowUi(std::ostream& err) : err_(err) {}
    std::size_t errors = 0;  // files that could not be opened
    bool AskYesNo(const std::u16string& text) override {
        err_ << "wp1conv convert: warning: " << OneLine(text) << " - trying\n";
        return true;
    }
    void Message(const std::u16string& text) override {
        err_ << "wp1conv convert: warning: " << OneLine(text) << "\n";
    }
    void Error(const std::u16string& text) override {
        ++errors;
        err_ << "wp1conv convert: " << OneLine(text) << "\n";
    }

private:
    std::ostream& err_;
};

class CliExportUi final : public ExportUi {
public:
    CliExportUi(std::ostream& out, std::ostream& err, bool progress) : out_(out), err_(err), progress_(progress) {}

    void Message(const std::u16string& text) override {
        EndProgress();
        out_ << OneLine(text) << "\n";
    }
    void Error(const std::u16string& text) override {
        EndProgress();
        err_ << "wp1conv convert: " << OneLine(text) << "\n";
    }
    void Logged(const std::u16string& text) override { Error(text); }
    void Progress(const BatchProgress& p) override {
        if (exporter_ && gInterrupted) exporter_->chk_cancel = true;
        if (p.imageDone || p.imageSkipped) {
            EndProgress();
            out_ << Printable(p.imageFile) << ": "
                 << (p.imageSkipped ? "skipped, its output folder exists" : "converted") << "\n";
            return;
        }
        if (!progress_) return;
        err_ << "\r\033[K";
        if (p.images) err_ << "image " << p.image << " of " << p.images << ", ";
        err_ << "document " << p.document << " of " << p.rows << "  " << Printable(p.imageFile.filename());
        err_.flush();
        open_ = true;
    }
    void Watch(Exporter& exporter) { exporter_ = &exporter; }
    void EndProgress() {
        if (!open_) return;
        err_ << "\r\033[K";
        err_.flush();
        open_ = false;
    }

private:
    std::ostream& out_;
    std::ostream& err_;
    bool progress_;
    bool open_ = false;
    Exporter* exporter_ = nullptr;
};

class ConvertCommand final : public Command {
public:
    std::string_view Name() const override { return "convert"; }
    std::string_view Summary() const override { return "write RTF, text and float text of images, folders, documents"; }
    void Help(std::ostream& out) const override {
        out << "usage: wp1conv convert [--to TYPES] [--out DIR] [--encoding cp1252|utf-8] [OPTIONS] INPUT...\n"
               "\n"
               "Converts every document of a disk image (*.img) into the folder beside the\n"
               "image named like it; every image of a folder whose output folder does not\n"
               "exist yet; or a single document file (*.wp1), written beside it. Existing\n"
               "files are never overwritten: a name that is taken gets a number\n"
               "(BRIEF.1.rtf).\n"
               "\n"
               "  --to TYPES        comma list of rtf, rtf-float, txt, txt-float, or all\n"
               "                    (default rtf,txt); float text joins the lines of a paragraph\n"
               "  --out DIR         write into DIR/<image name> (a document: into DIR)\n"
               "  --encoding ENC    text files in cp1252 (default; other characters as '?')\n"
               "                    or utf-8 (no byte-order mark); RTF is always ASCII\n"
               "\n";
        ConvOptions::Help(out);
        out << "\n"
               "Progress goes to stderr when it is a terminal. Exit status: 0 all converted,\n"
               "1 some input failed (each reported, the rest converted), 2 usage error.\n";
    }

    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        ConvOptions conv;
        ConvertArgs a;
        try {
            a = Parse(args, conv);
        } catch (const UsageError& e) {
            Complain(err, "convert", e.what());
            err << kUsage;
            return kExitUsage;
        }

        OptionsHost host(conv.Conversion());
        CliShowUi showUi(err);
        CliExportUi ui(out, err, &err == &std::cerr && ::isatty(STDERR_FILENO));
        ConvertSession session(host, showUi);
        session.Screen().fonts = conv.Fonts();
        Exporter exporter(session, ui);
        ui.Watch(exporter);
        exporter.types = a.types;
        exporter.encoding = a.encoding;
        exporter.chk_silent = true;  // one line per image instead of a box
        exporter.outputRoot = a.out;
        if (a.out) session.SetExtractionFolder(*a.out / "wp1_temp");

        gInterrupted = 0;
        const auto previous = std::signal(SIGINT, OnInterrupt);
        std::size_t documents = 0, files = 0, failedInputs = 0;
        bool cancelled = false;
        for (const fs::path& input : a.inputs) {
            if (cancelled) break;
            const std::size_t showErrors = showUi.errors;
            const BatchSummary s = ConvertInput(input, session, exporter, ui, err);
            documents += s.documents;
            files += s.filesWritten;
            cancelled = cancelled || s.cancelled;
            if (!s.Ok() || showUi.errors != showErrors) ++failedInputs;
        }
        std::signal(SIGINT, previous);
        ui.EndProgress();
        out << documents << (documents == 1 ? " document" : " documents") << " converted, " << files
            << (files == 1 ? " file" : " files") << " written";
        if (failedInputs) out << ", " << failedInputs << (failedInputs == 1 ? " input" : " inputs") << " failed";
        if (cancelled) out << ", cancelled";
        out << "\n";
        return failedInputs || cancelled ? kExitFailed : kExitOk;
    }

private:
    static BatchSummary ConvertInput(const fs::path& input, ConvertSession& session, Exporter& exporter,
                                     CliExportUi& ui, std::ostream& err) {
        std::error_code ec;
        const auto status = fs::status(input, ec);
        if (fs::is_directory(status)) return exporter.FolderRun(input);
        BatchSummary failed;
        if (!fs::exists(status)) {
            Complain(err, "convert", Printable(input) + ": no such file or folder");
            failed.errors.push_back(u"missing");
            return failed;
        }
        if (HasExtension(input, ".img")) {
            const std::size_t logged = session.Page().memo_convLog.size();
            session.FileListBox1Click(input);
            BatchSummary s;
            const auto& log = session.Page().memo_convLog;
            for (std::size_t i = logged; i < log.size(); ++i) {
                ui.Logged(log[i]);
                s.errors.push_back(log[i]);
            }
            const BatchSummary run = exporter.WholeImageRun();
            s.errors.insert(s.errors.end(), run.errors.begin(), run.errors.end());
            s.documents = run.documents;
            s.filesWritten = run.filesWritten;
            s.cancelled = run.cancelled;
            s.refused = run.refused;
            ui.Message(Utf8ToU16(PathUtf8(input) + ": " + std::to_string(run.documents) + " documents into " +
                                 PathUtf8(exporter.OutputFolderFor(input))));
            return s;
        }
        const BatchSummary s = exporter.DocumentRun(input);
        if (s.documents) {
            const fs::path folder = exporter.outputRoot ? *exporter.outputRoot : input.parent_path();
            ui.Message(Utf8ToU16(PathUtf8(input) + ": converted into " +
                                 PathUtf8(folder.empty() ? fs::path(".") : folder)));
        }
        return s;
    }
};

}  // namespace

std::unique_ptr<Command> MakeConvertCommand() { return std::make_unique<ConvertCommand>(); }

}  // namespace wp1::cli
