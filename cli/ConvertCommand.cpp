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
#include "cli/Interrupt.h"
#include "cli/Terminal.h"
#include "batch/Batch.h"
#include "batch/DiskSink.h"
#include "image/DiskImage.h"
#include "image/ImageDocuments.h"

namespace wp1::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: wp1conv convert [-t TYPES] [-o DIR] [--encoding cp1252|utf-8] [-q|-v] [--force] [OPTIONS] INPUT...\n";

constexpr OptionSpec kSpecs[] = {
    {"--to", 't', ValueKind::Required}, {"--out", 'o', ValueKind::Required}, {"--encoding", 'e', ValueKind::Required},
    {"--quiet", 'q', ValueKind::None},  {"--verbose", 'v', ValueKind::None}, {"--force", 'f', ValueKind::None},
};

struct ConvertArgs {
    BatchOptions batch;
    std::optional<fs::path> out;
    std::vector<fs::path> inputs;
    bool quiet = false;
    bool verbose = false;
};

// Throws UsageError.
ConvertArgs Parse(const std::vector<std::string>& args, ConvOptions& conv) {
    ConvertArgs a;
    a.batch.writers = {FindWriter("rtf"), FindWriter("txt")};
    std::vector<OptionSpec> specs(std::begin(kSpecs), std::end(kSpecs));
    specs.insert(specs.end(), ConvOptions::Specs().begin(), ConvOptions::Specs().end());
    const ParsedArgs parsed = ParseArgs(args, specs);
    for (const auto& o : parsed.options) {
        if (conv.Take(o)) continue;
        if (o.name == "--to") a.batch.writers = ParseTypes(*o.value);
        if (o.name == "--out") a.out = ArgPath(*o.value);
        if (o.name == "--encoding") a.batch.write.encoding = ParseEncoding(*o.value);
        if (o.name == "--quiet") a.quiet = true;
        if (o.name == "--verbose") a.verbose = true;
        if (o.name == "--force") a.batch.anyImage = true;
    }
    for (const auto& in : parsed.inputs) a.inputs.push_back(ArgPath(in));
    if (a.inputs.empty()) throw UsageError("no input given (a disk image, a folder of images or a document file)");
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
        : out_(out), err_(err), progress_(progress), args_(args) {}

    bool Cancelled() override { return Interrupted(); }

    void DocumentDone(const BatchProgress& p, const DocumentResult& d) override {
        const std::string label = Subject(p.file, p.documents > 0 && d.slot ? d.name : std::u16string());
        for (const auto& m : d.outcome.messages) Warn(label + ": " + Printable(m));
        if (!d.slot && !d.written.empty()) {
            // A document file: its files went into the folder of the first one.
            Line(Printable(p.file) + ": converted into " + Printable(d.written.front().parent_path()));
            if (args_.verbose)
                for (const auto& f : d.written) Line(Printable(f));
        }
        if (!progress_) return;
        err_ << "\r\033[K";
        if (p.images) err_ << "image " << p.image << " of " << p.images << ", ";
        err_ << "document " << p.document << " of " << p.documents << "  " << Printable(p.file.filename());
        err_.flush();
        open_ = true;
    }

    void ImageDone(const BatchProgress&, const ImageResult& r) override {
        for (const auto& m : r.outcome.messages) Warn(Subject(r.image) + ": " + Printable(m));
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
        if (r.outcome.grade == Grade::Fatal)
            return;
        if (files == 0) {
            Line(Printable(r.image) + ": nothing written");
            return;
        }
        Line(Printable(r.image) + ": " + std::to_string(converted) + (converted == 1 ? " document" : " documents") +
             " converted into " + Printable(r.folder));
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
    std::string_view Name() const override { return "convert"; }
    std::string_view Summary() const override { return "write RTF, text and float text of images, folders, documents"; }
    void Help(std::ostream& out) const override {
        out << kUsage
            << "\n"
               "Converts every document of a disk image (*.img) into the folder beside the\n"
               "image named like it; every image of a folder whose output folder does not\n"
               "exist yet; or a single document file (*.wp1), written beside it. An image's\n"
               "folder appears whole when the image is done, or not at all. Existing files are\n"
               "never overwritten: the files of a document whose name is taken share the next\n"
               "free number (BRIEF.1.rtf, BRIEF.1.txt). The same file given twice is converted\n"
               "once; an image another run is converting at the same time is skipped. Hidden\n"
               "documents are left out (show and extract reach them by name).\n"
               "\n"
               "  -t, --to TYPES       comma list of ";
        for (const Writer& w : Writers()) out << w.name << ", ";
        out << "or all\n"
               "                       (default rtf,txt; all: the four types rtf, rtf-float,\n"
               "                       txt, txt-float); float text joins a paragraph's lines\n"
               "  -o, --out DIR        write into DIR/<image name> (a document: into DIR)\n"
               "  -e, --encoding ENC   text files in cp1252 (default; other characters as '?')\n"
               "                       or utf-8 (no byte-order mark); RTF is always ASCII\n"
               "  -f, --force          convert images that do not look like a WP-1 disk\n"
               "  -q, --quiet          print nothing but problems\n"
               "  -v, --verbose        print each file written\n"
               "\n";
        ConvOptions::Help(out);
        out << "\n"
               "Progress goes to stderr when it is a terminal. Exit status: 0 when every input\n"
               "was read whole and every file written, 1 when an input was damaged, unreadable\n"
               "or not written (each named on stderr, the rest converted), 2 for usage errors,\n"
               "130 after Ctrl-C (images done are kept, the one being converted is not).\n";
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

        Console console(out, err, &err == &std::cerr && ErrorIsTerminal(), a);
        const InterruptScope interrupts;
        Totals totals;
        std::vector<RunInput> inputs = Plan(a, console, totals);
        std::vector<bool> documents;
        for (const RunInput& in : inputs) documents.push_back(in.document);
        DiskSink sink;
        const bool numbered = inputs.size() > 1;
        const FolderResult r = RunInputs(std::move(inputs), a.batch, console, sink, numbered);
        for (std::size_t i = 0; i < r.images.size(); ++i) totals.Add(r.images[i], documents[i]);
        totals.cancelled = totals.cancelled || r.cancelled;
        console.EndProgress();
        if (!a.quiet) {
            out << totals.documents << (totals.documents == 1 ? " document" : " documents") << " converted, "
                << totals.files << (totals.files == 1 ? " file" : " files") << " written";
            if (totals.failedInputs)
                out << ", " << totals.failedInputs << (totals.failedInputs == 1 ? " input" : " inputs")
                    << " with problems";
            if (totals.cancelled || Interrupted()) out << ", interrupted";
            out << "\n";
        }
        if (Interrupted()) return kExitInterrupted;
        return totals.failedInputs ? kExitFailed : kExitOk;
    }

private:
    // The inputs in the order given: a folder's images in natural order, an
    // image, a document file. The same file named twice (by the same real
    // path, also inside a folder given) is converted once, with a note.
    static std::vector<RunInput> Plan(const ConvertArgs& a, Console& console, Totals& totals) {
        std::vector<RunInput> inputs;
        std::set<fs::path> seen;
        const auto add = [&](const fs::path& file, fs::path folder, bool document, bool skipExisting) {
            std::error_code ec;
            fs::path real = fs::weakly_canonical(file, ec);
            if (ec) real = fs::absolute(file, ec);
            if (!seen.insert(real).second) {
                console.Line(Printable(file) + ": given more than once; converted once");
                return;
            }
            inputs.push_back({file, std::move(folder), document, skipExisting, std::nullopt});
        };
        for (const fs::path& input : a.inputs) {
            std::error_code ec;
            const auto status = fs::status(input, ec);
            if (fs::is_directory(status)) {
                RemoveStaleStaging(a.out ? *a.out : input);
                for (const fs::path& image : ImagesInFolder(input))
                    add(image, OutputFolderFor(image, a.out), false, a.batch.skipExisting);
                continue;
            }
            if (!fs::exists(status)) {
                console.Warn(Printable(input) + ": no such file or folder");
                ++totals.failedInputs;
                continue;
            }
            if (HasExtension(input, ".img")) {
                add(input, OutputFolderFor(input, a.out), false, false);
                continue;
            }
            if (!HasExtension(input, ".wp1") && !FileExtension(input).empty()) {
                console.Warn(Printable(input) + ": not a disk image (*.img), a document (*.wp1) nor a folder");
                ++totals.failedInputs;
                continue;
            }
            const fs::path folder = a.out ? *a.out : input.parent_path();
            add(input, folder.empty() ? fs::path(".") : folder, true, false);
        }
        return inputs;
    }
};

}  // namespace

std::unique_ptr<Command> MakeConvertCommand() { return std::make_unique<ConvertCommand>(); }

}  // namespace wp1::cli
