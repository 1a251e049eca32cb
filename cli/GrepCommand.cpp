// wp1conv grep: finds a text in every document of disk images and folders of
// them, the way grep -n finds it in files. Each document is read and
// converted in memory (nothing is written), its lines as the screen shows
// them; images are searched on all processor cores and reported in order.
#include <ostream>
#include <set>
#include <string>

#include "base/FileIo.h"
#include "base/wbasic.h"
#include "cli/CliUtil.h"
#include "cli/Command.h"
#include "cli/ConvOptions.h"
#include "cli/Help.h"
#include "cli/Messages.h"
#include "cli/Interrupt.h"
#include "export/Search.h"

namespace wp1::cli {
namespace {

namespace fs = std::filesystem;

// The spec is built once as a function-local static. Parse reads its option groups, and it also
// holds ConvOptions::Group().
const CommandSpec& GrepSpec() {
    static const CommandSpec spec{
        "grep",
        "find a text in every document of images and folders",
        "wp1conv grep [-i] [-F|-E] [-C N] [-l] [-r] [--json] [OPTIONS] PATTERN FOLDER|IMAGE...\n",
        "Searches the text of every document on the disk images (*.img) given and in\n"
        "the folders given (- reads an image from standard input), as the screen shows\n"
        "it: header line, text, footer line. Nothing is written; the images are read on\n"
        "all processor cores. Each matching line is printed as\n"
        "\n"
        "  IMAGE [DOCUMENT]:LINE: TEXT\n"
        "\n"
        "LINE is the number the screen's line-number gutter gives the line, counted\n"
        "from 1 on each page; from the second page on it reads pP:LINE (p2:7). A line\n"
        "of the header or footer reads \"header\" or \"footer\" instead.\n",
        {{"",
          {{"--ignore-case", 'i', ValueKind::None, {},
            "fold case, accents and \xC3\x9F as people type them:\n\"grusse\" finds \"Gr\xC3\xBC\xC3\x9F" "e\", "
            "\"strasse\" \"Stra\xC3\x9F" "e\";\nGreek letters keep their accents"},
           {"--fixed-strings", 'F', ValueKind::None, {}, "PATTERN is plain text"},
           {"--extended-regexp", 'E', ValueKind::None, {}, "PATTERN is an extended regular expression"},
           {"--basic-regexp", 'G', ValueKind::None, {}, "PATTERN is a basic regular expression (default)"},
           {"--regexp", 'e', ValueKind::Required, "PATTERN", "the pattern (also one that starts with '-')"},
           {"--context", 'C', ValueKind::Required, "N",
            "N lines before and after each match (\"IMAGE\n[DOCUMENT]-LINE- TEXT\"; groups parted by \"--\")"},
           {"--files-with-matches", 'l', ValueKind::None, {}, "print only \"IMAGE [DOCUMENT]\" of each matching\ndocument"},
           {"--recursive", 'r', ValueKind::None, {}, "search the folders' subfolders too"},
           {"--json", 0, ValueKind::None, {},
            "one JSON object per line printed:\n{\"image\": PATH, \"document\": NAME, \"slot\": 0,\n"
            " \"place\": \"text\", \"line\": 7, \"page\": 1,\n \"screen_line\": 6, \"match\": true, \"text\": TEXT}\n"
            "(with -l: {\"image\", \"document\", \"slot\", \"lines\"})"},
           {"--no-messages", 's', ValueKind::None, {}, "no messages about damaged or unreadable images"},
           AnyImageOption("search images that do not look like a WP-1 disk"),
           AnyImageOldSpelling()}},
         ConvOptions::Group()},
        "Damaged documents are searched as far as they can be read and named on\n"
        "stderr. Images that cannot be read or are no WP-1 disks are named on stderr and\n"
        "skipped; the search goes on.\n"
        "Exit status, as grep's: 0 when a line matched, 1 when none did, 2 when an\n"
        "input or a document could not be searched (missing, unreadable, not a WP-1\n"
        "disk), when standard output could not be written, for usage errors and\n"
        "invalid patterns; 128 + the signal after Ctrl-C (130), SIGTERM (143) or\n"
        "SIGHUP (129).\n",
        Completion::Images};
    return spec;
}

// Defaults: basic regular expression, case-sensitive, no context lines. read carries --any-image
// and the conversion settings chosen by ConvOptions.
struct GrepArgs {
    std::u16string pattern;
    PatternKind kind = PatternKind::Basic;
    bool ignoreCase = false;
    std::size_t context = 0;
    bool listOnly = false;
    bool recursive = false;
    bool json = false;
    bool quietErrors = false;
    ReadOptions read;
    std::vector<std::string> inputs;
};

// Options are applied in order, so the last of -F, -E and -G wins, and the last -e wins. Without
// -e, the first input is the pattern: `grep foo a.img` gives pattern "foo" and inputs {a.img},
// while `grep -e foo a.img` leaves every input a path. Conversion options are loaded only after
// all options have been taken.
GrepArgs Parse(const std::vector<std::string>& args, ConvOptions& conv) {
    GrepArgs a;
    const ParsedArgs parsed = ParseArgs(args, GrepSpec().groups);
    std::optional<std::string> pattern;
    for (const auto& o : parsed.options) {
        // Take runs first, so an option it consumes never reaches the checks below.
        if (conv.Take(o)) continue;
        if (o.name == "--ignore-case") a.ignoreCase = true;
        if (o.name == "--fixed-strings") a.kind = PatternKind::Fixed;
        if (o.name == "--extended-regexp") a.kind = PatternKind::Extended;
        if (o.name == "--basic-regexp") a.kind = PatternKind::Basic;
        if (o.name == "--files-with-matches") a.listOnly = true;
        if (o.name == "--recursive") a.recursive = true;
        if (o.name == "--json") a.json = true;
        if (o.name == "--no-messages") a.quietErrors = true;
        if (o.name == "--any-image") a.read.anyImage = true;
        if (o.name == "--regexp") pattern = *o.value;
        if (o.name == "--context") {
            const std::string& v = *o.value;
            // Only 1 to 6 decimal digits pass, so stoul cannot overflow and context is at most
            // 999999. "3" gives 3; "", "-1" and "1234567" are usage errors.
            if (v.empty() || v.size() > 6 || v.find_first_not_of("0123456789") != std::string::npos)
                throw UsageError("--context needs a number of lines, not '" + v + "'");
            a.context = std::stoul(v);
        }
    }
    std::size_t first = 0;
    if (!pattern) {
        if (parsed.inputs.empty()) throw UsageError("no pattern given");
        pattern = parsed.inputs.front();
        first = 1;
    }
    a.pattern = Utf8ToU16(*pattern);
    a.inputs.assign(parsed.inputs.begin() + static_cast<std::ptrdiff_t>(first), parsed.inputs.end());
    if (a.inputs.empty()) throw UsageError("no folder or disk image given");
    StandardInputAtMostOnce(a.inputs);
    conv.Load();
    a.read.conversion = conv.Conversion();
    return a;
}

// "7", "p2:7" on the second page and after, "header", "footer".
std::string Where(const DocumentLine& line) {
    if (line.place != LinePlace::Text) return LinePlaceName(line.place);
    const std::string n = std::to_string(line.number);
    return line.page > 1 ? "p" + std::to_string(line.page) + ":" + n : n;
}

// One Printer serves the whole run. It counts matching documents and errors for the exit status,
// and it keeps printedGroup_ across documents and images so "--" separators also fall between
// documents, as grep puts them between files.
class Printer {
public:
    Printer(const GrepArgs& a, std::ostream& out, std::ostream& err) : a_(a), out_(out), err_(err) {}

    // A Fatal image outcome counts as one error. Each document with hits counts once in found_,
    // however many lines match. The flush after each image makes results appear as each image is
    // finished.
    void Image(const ImageHits& image) {
        const bool unusable = image.outcome.grade == Grade::Fatal;
        if (unusable) ++errors_;
        Warn(Subject(image.image), image.outcome);
        for (const DocumentHits& doc : image.documents) {
            const std::string label = Subject(image.image, doc.name);
            if (!doc.outcome.Whole()) {
                // The outcome is copied so that the added note goes only into the warning. A grade
                // of Failed or worse counts as an error; a lesser grade means the document was
                // searched in part.
                Outcome o = doc.outcome;
                const bool notSearched = doc.outcome.grade >= Grade::Failed;
                if (notSearched) ++errors_;
                o.messages.push_back(notSearched ? u"not searched" : u"searched as far as it could be read");
                Warn(label, o);
            }
            if (doc.hits.empty()) continue;
            ++found_;
            if (a_.listOnly)
                ListDocument(image, doc, label);
            else
                Lines(image, doc, label);
        }
        out_.flush();
    }

    std::size_t Found() const { return found_; }
    std::size_t Errors() const { return errors_; }
    // The error is counted even with --no-messages, which only hides the text, so the exit status
    // still becomes 2.
    void Error(const std::string& text) {
        ++errors_;
        if (!a_.quietErrors) Complain(err_, "grep", text);
    }

private:
    void Warn(const std::string& label, const Outcome& outcome) {
        if (!a_.quietErrors) Report(err_, "grep", label, outcome);
    }

    void ListDocument(const ImageHits& image, const DocumentHits& doc, const std::string& label) {
        if (a_.json)
            out_ << "{\"image\": " << JsonString(Utf8ToU16(PathUtf8(image.image)))
                 << ", \"document\": " << JsonString(doc.name) << ", \"slot\": " << doc.slot
                 << ", \"lines\": " << doc.hits.size() << "}\n";
        else
            out_ << label << "\n";
    }

    // shown is an ordered set, so overlapping or touching ranges merge and lines print in
    // ascending order. With context 2, hits 5 and 8 give 3..7 and 6..10, which form one group
    // 3..10. Hits 5 and 12 give 3..7 and 10..14, which form two groups.
    void Lines(const ImageHits& image, const DocumentHits& doc, const std::string& label) {
        // The lines to print: each hit with its context, runs that touch merged.
        std::set<std::size_t> shown;
        const std::set<std::size_t> hits(doc.hits.begin(), doc.hits.end());
        for (const std::size_t h : doc.hits) {
            // The unsigned subtraction is guarded: hit 1 with context 3 starts at 0 instead of
            // wrapping around.
            const std::size_t from = h >= a_.context ? h - a_.context : 0;
            const std::size_t to = std::min(doc.lines.size() - 1, h + a_.context);
            for (std::size_t i = from; i <= to; ++i) shown.insert(i);
        }
        std::optional<std::size_t> last;
        for (const std::size_t i : shown) {
            const DocumentLine& line = doc.lines[i];
            const bool hit = hits.count(i) > 0;
            if (a_.json) {
                out_ << "{\"image\": " << JsonString(Utf8ToU16(PathUtf8(image.image)))
                     << ", \"document\": " << JsonString(doc.name) << ", \"slot\": " << doc.slot
                     << ", \"place\": \"" << LinePlaceName(line.place) << "\", \"line\": " << line.number
                     << ", \"page\": " << line.page << ", \"screen_line\": " << line.screenLine
                     << ", \"match\": " << (hit ? "true" : "false") << ", \"text\": " << JsonString(line.text)
                     << "}\n";
                continue;
            }
            // Groups of context are parted by "--", as grep parts them.
            if (a_.context > 0 && (printedGroup_ && (!last || i != *last + 1))) out_ << "--\n";
            // Matching lines use ':' and context lines use '-', as grep -n marks them.
            const char sep = hit ? ':' : '-';
            out_ << label << sep << Where(line) << sep << ' ' << Printable(line.text) << "\n";
            last = i;
            printedGroup_ = true;
        }
    }

    const GrepArgs& a_;
    std::ostream& out_;
    std::ostream& err_;
    // Number of documents with at least one hit; it decides between exit 0 and 1.
    std::size_t found_ = 0;
    // Errors seen so far; any error makes the exit status 2, even when lines matched.
    std::size_t errors_ = 0;
    bool printedGroup_ = false;
};

class GrepCommand final : public Command {
public:
    const CommandSpec& Spec() const override { return GrepSpec(); }
    // A failed write to standard output gives exit status 2, in line with the status list in the
    // help text.
    int WriteFailureStatus() const override { return kExitUsage; }
    // The pattern is compiled only after parsing succeeds. A bad pattern is reported without the
    // usage text, and it exits with 2 like a usage error. InterruptScope lives through the whole
    // search.
    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        ConvOptions conv;
        GrepArgs a;
        std::optional<LineMatcher> matcher;
        try {
            a = Parse(args, conv);
            matcher.emplace(a.pattern, a.kind, a.ignoreCase);
        } catch (const UsageError& e) {
            return UsageFailure(err, Spec(), e.what());
        } catch (const PatternError& e) {
            Complain(err, "grep", e.what());
            return kExitUsage;
        }

        Printer printer(a, out, err);
        const InterruptScope interrupts;
        // The inputs in their order; standard input where it was named.
        ForEachInputRun(
            a.inputs,
            [&](const std::vector<std::string>& run) {
                // Interrupted is checked before each run, so no new run starts after a signal. The
                // callback given to SearchImages lets a search in progress stop too.
                if (Interrupted()) return;
                const ImageList list = FindImages(InputPaths(run), a.recursive);
                for (const auto& p : list.problems) printer.Error(Printable(p));
                SearchImages(
                    list.images, *matcher, a.read,
                    [&](const SearchProgress&, const ImageHits& hits) { printer.Image(hits); },
                    [] { return Interrupted(); });
            },
            [&] {
                if (Interrupted()) return;
                const ImageInput in = LoadImageInput("-");
                if (!in.image) {
                    printer.Error(in.problem);
                    return;
                }
                // Standard input is read and searched on this thread, and its result goes through
                // the same Printer as the image files.
                printer.Image(SearchImageText(ReadImageText(*in.image, in.label, a.read), *matcher));
            });
        // Order of precedence: an interrupt status, then 2 for any error, then 0 if a document
        // matched, else 1.
        if (Interrupted()) return InterruptExitStatus();
        if (printer.Errors()) return kExitUsage;
        return printer.Found() ? kExitOk : kExitFailed;
    }
};

}  // namespace

std::unique_ptr<Command> MakeGrepCommand() { return std::make_unique<GrepCommand>(); }

}  // namespace wp1::cli
