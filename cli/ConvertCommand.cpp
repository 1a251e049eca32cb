// wp1conv convert: the batch runs of the window from the command line. A disk
// image gets the whole-image run, a folder the folder run, a document file the
// same saves for that one document - through the same core batch, so the
// files are exactly those the window writes for the same input and options.

#include <csignal>
#include <iostream>
#include <optional>
#include <ostream>

#include "base/FileIo.h"
#include "base/wbasic.h"
#include "cli/CliUtil.h"
#include "cli/Command.h"
#include "cli/ConvOptions.h"
#include "cli/Help.h"
#include "cli/Messages.h"
#include "cli/Interrupt.h"
#include "cli/Terminal.h"
#include "export/Batch.h"
#include "image/DiskImage.h"

namespace wp1::cli {
namespace {

namespace fs = std::filesystem;

// "all: rtf, rtf-float, txt, txt-float".
std::string AllTypesText() {
    std::string names;
    const auto all = AllTypesWriters();
    for (std::size_t i = 0; i < all.size(); ++i) names += (i ? ", " : "") + std::string(all[i]->name);
    return "all: " + names;
}

std::string TypeWords() {
    std::string words = "all";
    for (const Writer& w : Writers()) words += " " + std::string(w.name);
    return words;
}

std::string TypeList() {
    std::string list;
    for (const Writer& w : Writers()) list += std::string(w.name) + ", ";
    return list + "or all";
}

const CommandSpec& ConvertSpec() {
    static const CommandSpec spec{
        "convert",
        "write RTF, text and float text of images, folders, documents",
        "wp1conv convert [-t TYPES] [-o DIR] [-e cp1252|utf-8] [-q|-v] [--any-image] [OPTIONS] INPUT...\n",
        "Converts every document of a disk image (*.img) into the folder beside the\n"
        "image named like it; every image of a folder whose output folder does not\n"
        "exist yet; or a single document file (*.wp1), written beside it. - reads an\n"
        "image or a document from standard input, written into the folder stdin (an\n"
        "image) or as stdin.rtf ... (a document). An image's folder appears whole when\n"
        "the image is done, or not at all. Existing files are never overwritten: the\n"
        "files of a document whose name is taken share the next free number\n"
        "(BRIEF.1.rtf, BRIEF.1.txt).\n",
        {{"",
          {{"--to", 't', ValueKind::Required, "TYPES",
            "comma list of " + TypeList() + " (default rtf,txt; " + AllTypesText() +
                "); float text joins a paragraph's lines",
            Completion::Words, TypeWords()},
           {"--out", 'o', ValueKind::Required, "DIR", "write into DIR/<image name> (a document: into DIR)",
            Completion::Folders},
           EncodingOption("text files in cp1252 (default; other characters as '?',\nnamed on stderr) or utf-8 (no "
                          "byte-order mark);\nRTF is always ASCII"),
           KindOption(),
           AnyImageOption("convert images that do not look like a WP-1 disk"),
           AnyImageOldSpelling(),
           {"--quiet", 'q', ValueKind::None, {}, "print nothing but problems, no progress"},
           {"--verbose", 'v', ValueKind::None, {}, "print each file written"}}},
         ConvOptions::Group()},
        "Progress goes to stderr when it is a terminal (not with --quiet).\n"
        "Exit status: 0 when every input was read whole and every file written, 1 when\n"
        "an input was damaged, unreadable or not written (each named on stderr, the\n"
        "rest converted), 2 for usage errors, 128 + the signal after Ctrl-C (130),\n"
        "SIGTERM (143) or SIGHUP (129): images done are kept, the one being converted\n"
        "is not.\n",
        Completion::Documents};
    return spec;
}

struct ConvertArgs {
    BatchOptions batch;
    std::optional<fs::path> out;
    std::vector<std::string> inputs;
    std::optional<InputKind> kind;
    bool quiet = false;
    bool verbose = false;
};

// Throws UsageError.
ConvertArgs Parse(const std::vector<std::string>& args, ConvOptions& conv) {
    ConvertArgs a;
    a.batch.writers = {FindWriter("rtf"), FindWriter("txt")};
    const ParsedArgs parsed = ParseArgs(args, ConvertSpec().groups);
    for (const auto& o : parsed.options) {
        if (conv.Take(o)) continue;
        if (o.name == "--to") a.batch.writers = ParseTypes(*o.value);
        if (o.name == "--out") a.out = ArgPath(*o.value);
        if (o.name == "--encoding") a.batch.write.encoding = ParseEncoding(*o.value);
        if (o.name == "--quiet") a.quiet = true;
        if (o.name == "--verbose") a.verbose = true;
        if (o.name == "--any-image") a.batch.anyImage = true;
        if (o.name == "--kind") a.kind = ParseKind(*o.value);
    }
    a.inputs = parsed.inputs;
    if (a.inputs.empty()) throw UsageError("no input given (a disk image, a folder of images or a document file)");
    StandardInputAtMostOnce(a.inputs);
    if (a.kind && std::none_of(a.inputs.begin(), a.inputs.end(), IsStandardInput))
        throw UsageError("--kind is for standard input (-) only");
    if (a.out) {
        std::error_code ec;
        if (PathExists(*a.out) && !fs::is_directory(*a.out, ec))
            throw UsageError(Printable(*a.out) + ": --out names a file, not a folder");
    }
    conv.Load();
    a.batch.conversion = conv.Conversion();
    a.batch.fonts = conv.Fonts();
    return a;
}

// Progress on its own line of a terminal, warnings and per-image lines never
// mixed into it.
class Console final : public BatchObserver {
public:
    Console(std::ostream& out, std::ostream& err, bool progress, const ConvertArgs& args)
        : out_(out), err_(err), progress_(progress && !args.quiet), args_(args) {}

    bool Cancelled() override { return Interrupted(); }

    void DocumentDone(const BatchProgress& p, const DocumentResult& d) override {
        const std::string label = Subject(p.file, p.documents > 0 && d.slot ? d.name : std::u16string());
        for (const auto& m : d.outcome.messages) Warn(label + ": " + Printable(m));
        if (!progress_) return;
        err_ << "\r\033[K";
        if (p.images) err_ << "image " << p.image << " of " << p.images << ", ";
        err_ << "document " << p.document << " of " << p.documents << "  " << Printable(p.file.filename());
        err_.flush();
        open_ = true;
    }

    void ImageDone(const BatchProgress&, const ImageResult& r) override {
        for (const auto& m : r.outcome.messages) Warn(Subject(r.image) + ": " + Printable(m));
        for (const auto& d : r.documents) Unencodable(d);
        if (r.skipped) {
            Line(Printable(r.image) + ": skipped, its output folder exists");
            return;
        }
        if (r.cancelled) return;
        // The files where they are now: the image's folder took its name.
        if (args_.verbose)
            for (const auto& d : r.documents)
                for (const auto& f : d.written) Line(Printable(f));
        const std::size_t files = r.FilesWritten();
        const std::size_t converted = static_cast<std::size_t>(std::count_if(
            r.documents.begin(), r.documents.end(), [](const DocumentResult& d) { return !d.written.empty(); }));
        if (r.outcome.grade == Grade::Fatal)
            return;
        if (files == 0) {
            Line(Printable(r.image) + ": nothing written");
            return;
        }
        Line(Printable(r.image) + ": " + Counted(converted, "document", "documents") + " converted into " +
             Printable(r.folder));
    }

    // The text files that lost characters, named where they are now.
    void Unencodable(const DocumentResult& d) {
        for (std::size_t i = 0; i < d.written.size() && i < d.unencodable.size(); ++i)
            if (d.unencodable[i] > 0)
                Warn(Printable(d.written[i]) + ": " + Printable(UnencodableText(d.unencodable[i])) + "; " +
                     kKeepThemHint);
    }

    void Warn(const std::string& text) {
        EndProgress();
        Complain(err_, "convert", text);
    }
    void Line(const std::string& text) {
        if (args_.quiet) return;
        EndProgress();
        out_ << text << "\n";
    }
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
    const ConvertArgs& args_;
    bool open_ = false;
};

struct Totals {
    std::size_t documents = 0;  // converted (files written)
    std::size_t files = 0;
    std::size_t failedInputs = 0;
    bool cancelled = false;

    void Add(const ImageResult& r) {
        if (r.skipped) return;
        for (const auto& d : r.documents)
            if (!d.written.empty()) ++documents;
        files += r.FilesWritten();
        if (r.WorstGrade() != Grade::Whole) ++failedInputs;
        cancelled = cancelled || r.cancelled;
    }
};

class ConvertCommand final : public Command {
public:
    const CommandSpec& Spec() const override { return ConvertSpec(); }
    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        ConvOptions conv;
        ConvertArgs a;
        try {
            a = Parse(args, conv);
        } catch (const UsageError& e) {
            return UsageFailure(err, Spec(), e.what());
        }

        Console console(out, err, &err == &std::cerr && ErrorIsTerminal(), a);
        const InterruptScope interrupts;
        Totals totals;
        for (const std::string& input : a.inputs) {
            if (totals.cancelled || Interrupted()) break;
            if (IsStandardInput(input))
                ConvertStandardInput(a, console, totals);
            else
                ConvertInput(ArgPath(input), a, console, totals);
        }
        console.EndProgress();
        if (!a.quiet) {
            out << Counted(totals.documents, "document", "documents") << " converted, "
                << Counted(totals.files, "file", "files") << " written";
            if (totals.failedInputs) out << ", " << Counted(totals.failedInputs, "input", "inputs") << " with problems";
            if (totals.cancelled || Interrupted()) out << ", interrupted";
            out << "\n";
        }
        if (Interrupted()) return InterruptExitStatus();
        return totals.failedInputs ? kExitFailed : kExitOk;
    }

private:
    // An image or a document read from standard input, named "stdin".
    static void ConvertStandardInput(const ConvertArgs& a, Console& console, Totals& totals) {
        const fs::path label = StandardInputLabel();
        StandardInputBytes read = ReadStandardInput();
        if (!read.reason.empty()) {
            console.Warn(CannotUse(label, read.reason));
            ++totals.failedInputs;
            return;
        }
        const fs::path stem = ArgPath(kStandardInputStem);
        if (KindOfBytes(read.bytes, a.kind) == InputKind::Image) {
            const DiskImage image(std::move(read.bytes));
            totals.Add(ConvertImage(image, label, a.out ? *a.out / stem : stem, a.batch, console));
            return;
        }
        ReportDocument(ConvertDocument(ParseDocument(read.bytes), label, stem.u16string(), a.out.value_or(fs::path()),
                                          a.batch, console),
                          label, a, console, totals);
    }

    // The report of a document file converted (or not).
    static void ReportDocument(const DocumentResult& d, const fs::path& input, const ConvertArgs& a,
                                  Console& console, Totals& totals) {
        const fs::path folder = a.out ? *a.out : input.parent_path();
        console.Unencodable(d);
        if (!d.written.empty()) {
            ++totals.documents;
            totals.files += d.written.size();
            console.Line(Printable(input) + ": converted into " + Printable(folder.empty() ? fs::path(".") : folder));
            if (a.verbose)
                for (const auto& f : d.written) console.Line(Printable(f));
        }
        if (!d.outcome.Whole()) ++totals.failedInputs;
    }

    static void ConvertInput(const fs::path& input, const ConvertArgs& a, Console& console, Totals& totals) {
        std::error_code ec;
        const auto status = fs::status(input, ec);
        if (fs::is_directory(status)) {
            const FolderResult r = ConvertFolder(input, a.out, a.batch, console);
            for (const auto& m : r.outcome.messages) console.Warn(Printable(m));
            if (!r.outcome.Whole()) ++totals.failedInputs;
            for (const auto& image : r.images) totals.Add(image);
            totals.cancelled = totals.cancelled || r.cancelled;
            return;
        }
        if (!fs::exists(status)) {
            console.Warn(NoSuchFile(input));
            ++totals.failedInputs;
            return;
        }
        if (HasExtension(input, ".img")) {
            totals.Add(ConvertImageFile(input, OutputFolderFor(input, a.out), a.batch, console));
            return;
        }
        if (!HasExtension(input, ".wp1") && !FileExtension(input).empty()) {
            console.Warn(NotAnInput(input, Takes::Everything));
            ++totals.failedInputs;
            return;
        }
        const fs::path folder = a.out ? *a.out : input.parent_path();
        ReportDocument(ConvertDocumentFile(input, folder, a.batch, console), input, a, console, totals);
    }
};

}  // namespace

std::unique_ptr<Command> MakeConvertCommand() { return std::make_unique<ConvertCommand>(); }

}  // namespace wp1::cli
