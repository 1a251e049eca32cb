// wp1conv convert: the batch runs of the window from the command line. A disk
// image gets the whole-image run, a folder the folder run, a document file the
// same saves for that one document - through the same core batch, so the
// files are exactly those the window writes for the same input and options.

#include <csignal>
#include <iostream>
#include <optional>
#include <set>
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
#include "batch/Batch.h"
#include "batch/DiskSink.h"
#include "image/DiskImage.h"
#include "image/ImageDocuments.h"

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

// Space-separated words for the bash completion of --to: "all", then each writer's name in table
// order.
std::string TypeWords() {
    std::string words = "all";
    for (const Writer& w : Writers()) words += " " + std::string(w.name);
    return words;
}

// Each writer's name followed by ", ", then "or all", for the --to help text.
std::string TypeList() {
    std::string list;
    for (const Writer& w : Writers()) list += std::string(w.name) + ", ";
    return list + "or all";
}

// Built once, on the first call, as a function-local static and returned by reference. Spec() and
// Parse therefore share one table, and the --to help is computed from the writer table at that
// moment.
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
        "(BRIEF.1.rtf, BRIEF.1.txt). The same file given twice is converted once; an\n"
        "image another run is converting at the same time is skipped. Hidden documents\n"
        "are left out (show and extract reach them by name).\n",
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

// The parsed command line. Console keeps a reference to it, so it must outlive the Console.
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
    // Defaults to rtf and txt. A --to replaces the whole list, and for any repeated value option
    // the last one wins, because each assignment overwrites the earlier one.
    ConvertArgs a;
    a.batch.writers = {FindWriter("rtf"), FindWriter("txt")};
    const ParsedArgs parsed = ParseArgs(args, ConvertSpec().groups);
    for (const auto& o : parsed.options) {
        // ConvOptions takes its own options first. Only the remaining names are matched against
        // this command's options.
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
    // These checks run after every option has been read, so --kind may come before or after the
    // "-".
    if (a.inputs.empty()) throw UsageError("no input given (a disk image, a folder of images or a document file)");
    StandardInputAtMostOnce(a.inputs);
    if (a.kind && std::none_of(a.inputs.begin(), a.inputs.end(), IsStandardInput))
        throw UsageError("--kind is for standard input (-) only");
    // A --out folder that does not exist yet is accepted; only an existing path that is not a
    // folder is refused.
    if (a.out) {
        std::error_code ec;
        if (PathExists(*a.out) && !fs::is_directory(*a.out, ec))
            throw UsageError(Printable(*a.out) + ": --out names a file, not a folder");
    }
    // Load runs after all options have been taken, so the order of --settings and --defs on the
    // command line does not matter. Its UsageError reaches Run like the others and exits with the
    // usage status.
    conv.Load();
    a.batch.conversion = conv.Conversion();
    a.batch.fonts = conv.Fonts();
    return a;
}

// Progress on its own line of a terminal, warnings and per-image lines never
// mixed into it.
class Console final : public BatchObserver {
public:
    // Progress is drawn only when the caller allows it and --quiet is off.
    Console(std::ostream& out, std::ostream& err, bool progress, const ConvertArgs& args)
        : out_(out), err_(err), progress_(progress && !args.quiet), args_(args) {}

    // Polled by the batch. It reads the same Interrupted() flag that Run tests for the exit
    // status.
    bool Cancelled() override { return Interrupted(); }

    // A document inside an image is labelled with the image and the document's name. A document
    // file has no slot and is labelled by its file alone. For a document file this method also
    // prints the folder of its first written file and, with --verbose, each file.
    void DocumentDone(const BatchProgress& p, const DocumentResult& d) override {
        const std::string label = Subject(p.file, p.documents > 0 && d.slot ? d.name : std::u16string());
        for (const auto& m : d.outcome.messages) Warn(label + ": " + Printable(m));
        if (!d.slot) Unencodable(d);
        if (!d.slot && !d.written.empty()) {
            // A document file: its files went into the folder of the first one.
            Line(Printable(p.file) + ": converted into " + Printable(d.written.front().parent_path()));
            if (args_.verbose)
                for (const auto& f : d.written) Line(Printable(f));
        }
        if (!progress_) return;
        // "\r\033[K" returns to the start of the line and erases it, so each progress line
        // replaces the one before. open_ records that the line is now taken.
        err_ << "\r\033[K";
        // Example: "image 2 of 5, document 3 of 12  disk.img". The image part is left out when
        // p.images is 0.
        if (p.images) err_ << "image " << p.image << " of " << p.images << ", ";
        err_ << "document " << p.document << " of " << p.documents << "  " << Printable(p.file.filename());
        err_.flush();
        open_ = true;
    }

    // A skipped image prints only its warnings and the skip line, and a cancelled one only its
    // warnings. Any other image reports the hidden documents left out, then its files with
    // --verbose, then one summary line, unless its outcome is fatal.
    void ImageDone(const BatchProgress&, const ImageResult& r) override {
        for (const auto& m : r.outcome.messages) Warn(Subject(r.image) + ": " + Printable(m));
        for (const auto& d : r.documents) Unencodable(d);
        if (r.skipped) {
            Line(Printable(r.image) + ": " +
                 (r.skipReason.empty() ? std::string("skipped, its output folder exists") : Printable(r.skipReason)));
            return;
        }
        if (r.cancelled) return;
        for (const auto& name : r.hiddenLeftOut) Line(Subject(r.image, name) + ": " + Printable(HiddenLeftOutNote()));
        // The files where they are now: the image's folder took its name.
        if (args_.verbose)
            for (const auto& d : r.documents)
                for (const auto& f : d.written) Line(Printable(f));
        const std::size_t files = r.FilesWritten();
        const std::size_t converted = static_cast<std::size_t>(std::count_if(
            r.documents.begin(), r.documents.end(), [](const DocumentResult& d) { return !d.written.empty(); }));
        // A fatal outcome gets no summary line; its messages were already printed above.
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

    // Clears the progress line first, so the warning starts on a line of its own. Warnings print
    // even with --quiet.
    void Warn(const std::string& text) {
        EndProgress();
        Complain(err_, "convert", text);
    }
    // Results go to out and are silenced by --quiet, unlike Warn.
    void Line(const std::string& text) {
        if (args_.quiet) return;
        EndProgress();
        out_ << text << "\n";
    }
    // Does nothing when no progress line is shown, so it may be called any number of times.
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
    // True while a progress line stands on err without a line end.
    bool open_ = false;
};

// Summed over every input to give the closing line and the exit status.
struct Totals {
    std::size_t documents = 0;  // converted (files written)
    std::size_t files = 0;
    std::size_t failedInputs = 0;
    bool cancelled = false;

    // Skipped images add nothing. A document file counts one failed input for each document whose
    // outcome is not whole. An image counts at most one failed input, by its worst grade, and only
    // an image's cancelled flag is taken into account here.
    void Add(const ImageResult& r, bool document) {
        if (r.skipped) return;
        if (document) {
            for (const auto& d : r.documents) {
                if (!d.written.empty()) ++documents;
                files += d.written.size();
                if (!d.outcome.Whole()) ++failedInputs;
            }
            return;
        }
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

    // Parses first, so usage errors exit with status 2 before anything is read. It then plans the
    // inputs, runs them all through one batch, adds up the totals and prints the summary. An
    // interrupt decides the exit status ahead of any failures.
    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        ConvOptions conv;
        ConvertArgs a;
        try {
            a = Parse(args, conv);
        } catch (const UsageError& e) {
            return UsageFailure(err, Spec(), e.what());
        }

        // Progress is shown only when err is the process's real standard error and that is a
        // terminal; any other stream gets none.
        Console console(out, err, &err == &std::cerr && ErrorIsTerminal(), a);
        const InterruptScope interrupts;
        Totals totals;
        // Plan may read standard input, and it already counts the inputs it rejects in totals.
        std::vector<RunInput> inputs = Plan(a, console, totals);
        // The document flags are copied before inputs is moved into RunInputs. The loop below
        // pairs r.images[i] with documents[i] by position.
        std::vector<bool> documents;
        for (const RunInput& in : inputs) documents.push_back(in.document);
        DiskSink sink;
        const bool numbered = inputs.size() > 1;
        const FolderResult r = RunInputs(std::move(inputs), a.batch, console, sink, numbered);
        for (std::size_t i = 0; i < r.images.size(); ++i) totals.Add(r.images[i], documents[i]);
        totals.cancelled = totals.cancelled || r.cancelled;
        console.EndProgress();
        if (!a.quiet) {
            out << Counted(totals.documents, "document", "documents") << " converted, "
                << Counted(totals.files, "file", "files") << " written";
            if (totals.failedInputs) out << ", " << Counted(totals.failedInputs, "input", "inputs") << " with problems";
            if (totals.cancelled || Interrupted()) out << ", interrupted";
            out << "\n";
        }
        // Per the help text, this is 128 + the signal: 130 after Ctrl-C.
        if (Interrupted()) return InterruptExitStatus();
        return totals.failedInputs ? kExitFailed : kExitOk;
    }

private:
    // Standard input, read once, as an input of the run named "stdin": an
    // image into the folder stdin, a document as stdin.rtf ...
    static void PlanStandardInput(const ConvertArgs& a, Console& console, Totals& totals,
                                  std::vector<RunInput>& inputs) {
        // A read error becomes a warning and a failed input, and no run input is added.
        const fs::path label = StandardInputLabel();
        StandardInputBytes read = ReadStandardInput();
        if (!read.reason.empty()) {
            console.Warn(CannotUse(label, read.reason));
            ++totals.failedInputs;
            return;
        }
        const fs::path stem = ArgPath(kStandardInputStem);
        RunInput in;
        in.file = label;
        // A document goes into --out, or the current folder, under the name stdin (stdin.rtf ...).
        // An image gets its own folder stdin, placed inside --out when that is given.
        in.document = KindOfBytes(read.bytes, a.kind) == InputKind::Document;
        if (in.document) {
            in.folder = a.out.value_or(fs::path("."));
            in.name = stem.u16string();
        } else {
            in.folder = a.out ? *a.out / stem : stem;
        }
        // The bytes move into the run input, so the batch works from memory and standard input is
        // never read again.
        in.bytes = std::move(read.bytes);
        inputs.push_back(std::move(in));
    }

    // The inputs in the order given: a folder's images in natural order, an
    // image, a document file, standard input. The same file named twice (by
    // the same real path, also inside a folder given) is converted once, with
    // a note.
    static std::vector<RunInput> Plan(const ConvertArgs& a, Console& console, Totals& totals) {
        // seen holds resolved paths, so a file named directly and reached again through a folder,
        // or named with another spelling, is added only once.
        std::vector<RunInput> inputs;
        std::set<fs::path> seen;
        const auto add = [&](const fs::path& file, fs::path folder, bool document, bool skipExisting) {
            std::error_code ec;
            // weakly_canonical resolves whatever part of the path exists; when it fails, absolute
            // is used instead.
            fs::path real = fs::weakly_canonical(file, ec);
            if (ec) real = fs::absolute(file, ec);
            if (!seen.insert(real).second) {
                console.Line(Printable(file) + ": given more than once; converted once");
                return;
            }
            inputs.push_back({file, std::move(folder), document, skipExisting, std::nullopt, {}});
        };
        for (const std::string& arg : a.inputs) {
            if (IsStandardInput(arg)) {
                PlanStandardInput(a, console, totals, inputs);
                continue;
            }
            const fs::path input = ArgPath(arg);
            std::error_code ec;
            // With an error code, status does not throw. A path whose status cannot be read falls
            // through to the no-such-file case.
            const auto status = fs::status(input, ec);
            if (fs::is_directory(status)) {
                // RemoveStaleStaging is called on the folder that receives the outputs (--out,
                // else the input folder itself) before that folder's images are planned.
                RemoveStaleStaging(a.out ? *a.out : input);
                for (const fs::path& image : ImagesInFolder(input))
                    add(image, OutputFolderFor(image, a.out), false, a.batch.skipExisting);
                continue;
            }
            if (!fs::exists(status)) {
                console.Warn(NoSuchFile(input));
                ++totals.failedInputs;
                continue;
            }
            if (HasExtension(input, ".img")) {
                add(input, OutputFolderFor(input, a.out), false, false);
                continue;
            }
            // Any extension other than .img and .wp1 is refused. A name with no extension is taken
            // as a document file.
            if (!HasExtension(input, ".wp1") && !FileExtension(input).empty()) {
                console.Warn(NotAnInput(input, Takes::Everything));
                ++totals.failedInputs;
                continue;
            }
            // A document's files go beside it unless --out is given. A bare file name has an empty
            // parent, so "." is used.
            const fs::path folder = a.out ? *a.out : input.parent_path();
            add(input, folder.empty() ? fs::path(".") : folder, true, false);
        }
        return inputs;
    }
};

}  // namespace

std::unique_ptr<Command> MakeConvertCommand() { return std::make_unique<ConvertCommand>(); }

}  // namespace wp1::cli
