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
#include "cli/Interrupt.h"
#include "export/Search.h"

namespace wp1::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: wp1conv grep [-i] [-F|-E] [-C N] [-l] [-r] [--json] [OPTIONS] PATTERN FOLDER|IMAGE...\n";

constexpr OptionSpec kSpecs[] = {
    {"--ignore-case", 'i', ValueKind::None},     {"--fixed-strings", 'F', ValueKind::None},
    {"--extended-regexp", 'E', ValueKind::None}, {"--basic-regexp", 'G', ValueKind::None},
    {"--context", 'C', ValueKind::Required},     {"--files-with-matches", 'l', ValueKind::None},
    {"--recursive", 'r', ValueKind::None},       {"--json", 0, ValueKind::None},
    {"--regexp", 'e', ValueKind::Required},      {"--no-messages", 's', ValueKind::None},
    {"--force", 'f', ValueKind::None},
};

// Short flags that may be given together ("-il" for "-i -l").
constexpr std::string_view kClusterFlags = "iFEGlrsf";

std::vector<std::string> SplitClusters(const std::vector<std::string>& args) {
    std::vector<std::string> out;
    bool ended = false;
    for (const std::string& a : args) {
        if (ended || a == "--") {
            ended = true;
            out.push_back(a);
            continue;
        }
        const bool cluster = a.size() > 2 && a[0] == '-' && a[1] != '-' &&
                             a.find_first_not_of(kClusterFlags, 1) == std::string::npos;
        if (!cluster) {
            out.push_back(a);
            continue;
        }
        for (std::size_t i = 1; i < a.size(); ++i) out.push_back(std::string("-") + a[i]);
    }
    return out;
}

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
    std::vector<fs::path> inputs;
};

GrepArgs Parse(const std::vector<std::string>& args, ConvOptions& conv) {
    GrepArgs a;
    std::vector<OptionSpec> specs(std::begin(kSpecs), std::end(kSpecs));
    specs.insert(specs.end(), ConvOptions::Specs().begin(), ConvOptions::Specs().end());
    const ParsedArgs parsed = ParseArgs(SplitClusters(args), specs);
    std::optional<std::string> pattern;
    for (const auto& o : parsed.options) {
        if (conv.Take(o)) continue;
        if (o.name == "--ignore-case") a.ignoreCase = true;
        if (o.name == "--fixed-strings") a.kind = PatternKind::Fixed;
        if (o.name == "--extended-regexp") a.kind = PatternKind::Extended;
        if (o.name == "--basic-regexp") a.kind = PatternKind::Basic;
        if (o.name == "--files-with-matches") a.listOnly = true;
        if (o.name == "--recursive") a.recursive = true;
        if (o.name == "--json") a.json = true;
        if (o.name == "--no-messages") a.quietErrors = true;
        if (o.name == "--force") a.read.anyImage = true;
        if (o.name == "--regexp") pattern = *o.value;
        if (o.name == "--context") {
            const std::string& v = *o.value;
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
    for (std::size_t i = first; i < parsed.inputs.size(); ++i) a.inputs.push_back(ArgPath(parsed.inputs[i]));
    if (a.inputs.empty()) throw UsageError("no folder or disk image given");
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

class Printer {
public:
    Printer(const GrepArgs& a, std::ostream& out, std::ostream& err) : a_(a), out_(out), err_(err) {}

    void Image(const ImageHits& image) {
        const bool unusable = image.outcome.grade == Grade::Fatal;
        if (unusable) ++errors_;
        Warn(Subject(image.image), image.outcome);
        for (const DocumentHits& doc : image.documents) {
            const std::string label = Subject(image.image, doc.name);
            if (!doc.outcome.Whole()) {
                Outcome o = doc.outcome;
                o.messages.push_back(doc.outcome.grade >= Grade::Failed
                                         ? u"not searched"
                                         : u"searched as far as it could be read");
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

    void Lines(const ImageHits& image, const DocumentHits& doc, const std::string& label) {
        // The lines to print: each hit with its context, runs that touch merged.
        std::set<std::size_t> shown;
        const std::set<std::size_t> hits(doc.hits.begin(), doc.hits.end());
        for (const std::size_t h : doc.hits) {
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
            const char sep = hit ? ':' : '-';
            out_ << label << sep << Where(line) << sep << ' ' << Printable(line.text) << "\n";
            last = i;
            printedGroup_ = true;
        }
    }

    const GrepArgs& a_;
    std::ostream& out_;
    std::ostream& err_;
    std::size_t found_ = 0;
    std::size_t errors_ = 0;
    bool printedGroup_ = false;
};

class GrepCommand final : public Command {
public:
    std::string_view Name() const override { return "grep"; }
    std::string_view Summary() const override { return "find a text in every document of images and folders"; }
    void Help(std::ostream& out) const override {
        out << kUsage
            << "\n"
               "Searches the text of every document on the disk images (*.img) given and in\n"
               "the folders given, as the screen shows it: header line, text, footer line.\n"
               "Nothing is written; the images are read on all processor cores. Each matching\n"
               "line is printed as\n"
               "\n"
               "  IMAGE [DOCUMENT]:LINE: TEXT\n"
               "\n"
               "LINE is the number the screen's line-number gutter gives the line, counted\n"
               "from 1 on each page; from the second page on it reads pP:LINE (p2:7). A line\n"
               "of the header or footer reads \"header\" or \"footer\" instead.\n"
               "\n"
               "  -i, --ignore-case        fold case, accents and ß as people type them:\n"
               "                           \"grusse\" finds \"Grüße\", \"strasse\" \"Straße\";\n"
               "                           Greek letters keep their accents\n"
               "  -F, --fixed-strings      PATTERN is plain text\n"
               "  -E, --extended-regexp    PATTERN is an extended regular expression\n"
               "  -G, --basic-regexp       PATTERN is a basic regular expression (default)\n"
               "  -e, --regexp PATTERN     the pattern (also one that starts with '-')\n"
               "  -C, --context N          N lines before and after each match (\"IMAGE\n"
               "                           [DOCUMENT]-LINE- TEXT\"; groups parted by \"--\")\n"
               "  -l, --files-with-matches print only \"IMAGE [DOCUMENT]\" of each matching document\n"
               "  -r, --recursive          search the folders' subfolders too\n"
               "  --json                   one JSON object per line printed:\n"
               "                           {\"image\": PATH, \"document\": NAME, \"slot\": 0,\n"
               "                            \"place\": \"text\", \"line\": 7, \"page\": 1,\n"
               "                            \"screen_line\": 6, \"match\": true, \"text\": TEXT}\n"
               "                           (with -l: {\"image\", \"document\", \"slot\", \"lines\"})\n"
               "  -s, --no-messages        no messages about damaged or unreadable images\n"
               "  -f, --force              search images that do not look like a WP-1 disk\n"
               "\n";
        ConvOptions::Help(out);
        out << "\n"
               "Damaged documents are searched as far as they can be read and named on\n"
               "stderr. Images that cannot be read or are no WP-1 disks are named on stderr and\n"
               "skipped; the search goes on.\n"
               "Exit status, as grep's: 0 when a line matched, 1 when none did, 2 when an\n"
               "input could not be searched (missing, unreadable, not a WP-1 disk) or for\n"
               "usage errors and invalid patterns; 130 after Ctrl-C.\n";
    }

    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        ConvOptions conv;
        GrepArgs a;
        std::optional<LineMatcher> matcher;
        try {
            a = Parse(args, conv);
            matcher.emplace(a.pattern, a.kind, a.ignoreCase);
        } catch (const UsageError& e) {
            Complain(err, "grep", e.what());
            err << kUsage;
            return kExitUsage;
        } catch (const PatternError& e) {
            Complain(err, "grep", e.what());
            return kExitUsage;
        }

        Printer printer(a, out, err);
        const ImageList list = FindImages(a.inputs, a.recursive);
        for (const auto& p : list.problems) printer.Error(Printable(p));
        const InterruptScope interrupts;
        SearchImages(
            list.images, *matcher, a.read, [&](const SearchProgress&, const ImageHits& hits) { printer.Image(hits); },
            [] { return Interrupted(); });
        if (Interrupted()) return kExitInterrupted;
        if (printer.Errors()) return kExitUsage;
        return printer.Found() ? kExitOk : kExitFailed;
    }
};

}  // namespace

std::unique_ptr<Command> MakeGrepCommand() { return std::make_unique<GrepCommand>(); }

}  // namespace wp1::cli
