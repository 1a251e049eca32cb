// wp1conv catalog: one row per document on every disk image of a shelf, with
// size, layout, first line, how well it could be read and a hash of its text,
// as a table, JSON, JSON Lines or CSV. Reads in memory and writes nothing.
#include <algorithm>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "base/FileIo.h"
#include "base/wbasic.h"
#include "cli/CliUtil.h"
#include "cli/Command.h"
#include "cli/ConvOptions.h"
#include "cli/Help.h"
#include "cli/Messages.h"
#include "cli/Interrupt.h"
#include "export/Catalog.h"

namespace wp1::cli {
namespace {

namespace fs = std::filesystem;

// Built once; its help text, columns and exit statuses describe what Run does, and
// Completion::Images offers images and folders as inputs.
const CommandSpec& CatalogSpec() {
    static const CommandSpec spec{
        "catalog",
        "one row per document of every image: a shelf at a glance",
        "wp1conv catalog [-r] [--json|--jsonl|--csv] [--any-image] [OPTIONS] FOLDER|IMAGE...\n",
        "Lists every document of the disk images (*.img) given and of the images in the\n"
        "folders given, images in natural order (disk2 before disk10), documents in\n"
        "directory order; - reads an image from standard input. Nothing is written;\n"
        "the images are read on all processor cores. Columns:\n"
        "\n"
        "  image       the image file\n"
        "  document    the document's name; empty for an image that cannot be used\n"
        "  slot        its directory slot\n"
        "  blocks      blocks of its chain\n"
        "  bytes       bytes read from the chain\n"
        "  pages       pages, as the layout panel counts them\n"
        "  lines       lines of text (\"sum lines\" of the layout panel)\n"
        "  pitch       characters per inch\n"
        "  paper       the paper the page length stands for\n"
        "  state       whole, damaged (read in part) or unreadable\n"
        "  hash        16 hex digits of a hash of the text stream: documents with\n"
        "              the same hash hold the same text, on whichever disk\n"
        "  first_line  the first line of text that is not blank\n",
        {{"",
          {{"--recursive", 'r', ValueKind::None, {}, "also the images in the folders' subfolders"},
           {"--json", 0, ValueKind::None, {},
            "one JSON array of objects with the columns as keys\n(numbers as numbers, document, slot and hash null\n"
            "where empty) and \"problems\": [TEXT, ...]"},
           {"--jsonl", 0, ValueKind::None, {}, "the same objects, one per line"},
           {"--csv", 0, ValueKind::None, {}, "comma-separated, a header row first, UTF-8"},
           AnyImageOption("read images that do not look like a WP-1 disk"),
           AnyImageOldSpelling()}},
         ConvOptions::Group()},
        "What is wrong with an image or document is also named on stderr.\n"
        "Exit status: 0 when every document was read whole, 1 when one was damaged or\n"
        "unreadable or an input could not be read (the rest is listed), 2 for usage\n"
        "errors, 128 + the signal after Ctrl-C (130), SIGTERM (143) or SIGHUP (129).\n",
        Completion::Images};
    return spec;
}

enum class Format { Table, Json, JsonLines, Csv };

struct CatalogArgs {
    Format format = Format::Table;
    bool recursive = false;
    ReadOptions read;
    std::vector<std::string> inputs;
};

// conv.Take is asked first, so the conversion options never reach the tests below. The format
// flags are counted as given, so even "--json --json" counts 2 and is refused as two formats.
CatalogArgs Parse(const std::vector<std::string>& args, ConvOptions& conv) {
    CatalogArgs a;
    const ParsedArgs parsed = ParseArgs(args, CatalogSpec().groups);
    int formats = 0;
    for (const auto& o : parsed.options) {
        if (conv.Take(o)) continue;
        if (o.name == "--recursive") a.recursive = true;
        if (o.name == "--any-image") a.read.anyImage = true;
        const std::pair<std::string_view, Format> named[] = {
            {"--json", Format::Json}, {"--jsonl", Format::JsonLines}, {"--csv", Format::Csv}};
        for (const auto& [name, format] : named)
            if (o.name == name) {
                a.format = format;
                ++formats;
            }
    }
    if (formats > 1) throw UsageError("--json, --jsonl and --csv exclude each other");
    a.inputs = parsed.inputs;
    // At least one input is needed; StandardInputAtMostOnce refuses more than one "-".
    if (a.inputs.empty()) throw UsageError("no folder or disk image given");
    StandardInputAtMostOnce(a.inputs);
    // Load runs after every option has been taken, and before the conversion is copied into the
    // read options.
    conv.Load();
    a.read.conversion = conv.Conversion();
    return a;
}

std::string PathText(const fs::path& p) { return PathUtf8(p); }

// Numbers are written unquoted. document and slot are null when the row has no slot, as for an
// image that cannot be used, and hash is null when no text was read.
std::string JsonRow(const CatalogRow& r) {
    std::ostringstream s;
    s << "{\"image\": " << JsonString(Utf8ToU16(PathText(r.image)))
      << ", \"document\": " << (r.slot ? JsonString(r.name) : "null")
      << ", \"slot\": " << (r.slot ? std::to_string(*r.slot) : "null") << ", \"blocks\": " << r.blocks
      << ", \"bytes\": " << r.bytes << ", \"pages\": " << r.pages << ", \"lines\": " << r.lines
      << ", \"pitch\": " << r.pitch << ", \"paper\": " << JsonString(r.paper)
      << ", \"first_line\": " << JsonString(r.firstLine) << ", \"state\": \"" << ReadVerdictName(r.verdict)
      << "\", \"hash\": " << (r.hash.empty() ? "null" : "\"" + r.hash + "\"") << ", \"problems\": [";
    for (std::size_t i = 0; i < r.problems.size(); ++i) s << (i ? ", " : "") << JsonString(r.problems[i]);
    s << "]}";
    return s.str();
}

// A CSV field: quoted when it holds a comma, quote or line end.
std::string Csv(const std::string& field) {
    // A field without comma, quote or line end is written as it stands; a"b becomes "a""b", with
    // the field quoted and the inner quote doubled.
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string q = "\"";
    for (const char c : field) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// The order here must match the cells built by Cells, because the table, its header and the CSV
// header all use it.
constexpr const char* kColumns[] = {"image", "document", "slot",  "blocks", "bytes", "pages",
                                    "lines", "pitch",    "paper", "state",  "hash",  "first_line"};

// printable picks terminal-printable text for the table and plain UTF-8 for CSV. Slot, blocks and
// bytes stay blank without a slot, and pages, lines and pitch stay blank when no hash shows that
// text was read.
std::vector<std::string> Cells(const CatalogRow& r, bool printable) {
    const auto text = [&](std::u16string_view t) { return printable ? Printable(t) : U16ToUtf8(t); };
    const bool read = !r.hash.empty();
    const auto num = [&](auto v) { return read ? std::to_string(v) : std::string(); };
    return {printable ? Printable(r.image) : PathText(r.image),
            text(r.name),
            r.slot ? std::to_string(*r.slot) : "",
            r.slot ? std::to_string(r.blocks) : "",
            r.slot ? std::to_string(r.bytes) : "",
            num(r.pages),
            num(r.lines),
            num(r.pitch),
            text(r.paper),
            ReadVerdictName(r.verdict),
            r.hash,
            text(r.firstLine)};
}

// The width of a cell on a terminal: its code points.
std::size_t Width(const std::string& s) {
    // Counts the bytes that do not start with the bits 10 (UTF-8 continuation bytes), so "é", two
    // bytes, counts 1.
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

void PrintTable(std::ostream& out, const std::vector<CatalogRow>& rows) {
    std::vector<std::vector<std::string>> cells;
    // The header row is measured with the data, so a column is at least as wide as its title.
    cells.emplace_back(std::begin(kColumns), std::end(kColumns));
    for (const auto& r : rows) cells.push_back(Cells(r, true));
    const std::size_t n = std::size(kColumns);
    std::vector<std::size_t> widths(n, 0);
    for (const auto& row : cells)
        for (std::size_t c = 0; c + 1 < n; ++c) widths[c] = std::max(widths[c], Width(row[c]));
    // Columns 2 to 7, slot to pitch, are numbers and are right-aligned.
    const auto numeric = [](std::size_t c) { return c >= 2 && c <= 7; };
    for (const auto& row : cells) {
        std::string line;
        for (std::size_t c = 0; c < n; ++c) {
            // Pads a cell up to its column's width; with widths[1] = 8, "doc" gets 5 blanks.
            const std::string pad(c + 1 < n ? widths[c] - Width(row[c]) : 0, ' ');
            line += numeric(c) ? pad + row[c] : row[c] + pad;
            if (c + 1 < n) line += "  ";
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line << "\n";
    }
}

class CatalogCommand final : public Command {
public:
    const CommandSpec& Spec() const override { return CatalogSpec(); }
    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        ConvOptions conv;
        CatalogArgs a;
        try {
            a = Parse(args, conv);
        } catch (const UsageError& e) {
            return UsageFailure(err, Spec(), e.what());
        }
        bool problems = false;
        // Only the table collects rows, because it needs every width before its first line.
        std::vector<CatalogRow> rows;  // for the table, which needs every width first
        bool firstJson = true;
        // The JSON array's opening and the CSV header are written before any image is read, and
        // CSV rows end with "\r\n".
        if (a.format == Format::Json) out << "[";
        if (a.format == Format::Csv) {
            for (std::size_t c = 0; c < std::size(kColumns); ++c) out << (c ? "," : "") << kColumns[c];
            out << "\r\n";
        }
        const InterruptScope interrupts;
        // Called once per read image. Every problem goes to stderr, and any complaint or any row
        // that is not Whole sets problems. The row is then written at once in its format, or kept
        // for the table.
        const auto imageDone = [&](const CatalogImage& image) {
            for (const auto& p : image.problems) {
                Complain(err, "catalog", Subject(image.image) + ": " + Printable(p));
                problems = true;
            }
            for (const CatalogRow& r : image.rows) {
                for (const auto& p : r.problems)
                    Complain(err, "catalog", Subject(r.image, r.name) + ": " + Printable(p));
                if (r.verdict != ReadVerdict::Whole) problems = true;
                switch (a.format) {
                case Format::Table: rows.push_back(r); break;
                case Format::Json:
                    // Only the first element lacks a leading comma.
                    out << (firstJson ? "\n  " : ",\n  ") << JsonRow(r);
                    firstJson = false;
                    break;
                case Format::JsonLines: out << JsonRow(r) << "\n"; break;
                case Format::Csv: {
                    const auto cells = Cells(r, false);
                    for (std::size_t c = 0; c < cells.size(); ++c) out << (c ? "," : "") << Csv(cells[c]);
                    out << "\r\n";
                    break;
                }
                }
            }
        };
        // The inputs in their order; standard input where it was named.
        ForEachInputRun(a.inputs, [&](const std::vector<std::string>& run) {
            // Checked before each run of inputs, so after an interrupt the rest are skipped;
            // MakeCatalog gets the same test to stop early.
            if (Interrupted()) return;
            const ImageList list = FindImages(InputPaths(run), a.recursive);
            for (const auto& p : list.problems) {
                Complain(err, "catalog", Printable(p));
                problems = true;
            }
            MakeCatalog(list.images, a.read, imageDone, [] { return Interrupted(); });
        }, [&] {
            if (Interrupted()) return;
            // An image on standard input is read here and cataloged directly through CatalogRows,
            // then passed through imageDone like any other image.
            const ImageInput in = LoadImageInput("-");
            CatalogImage image;
            image.image = in.label;
            if (!in.image) {
                Complain(err, "catalog", in.problem);
                problems = true;
                return;
            }
            image.rows = CatalogRows(ReadImageText(*in.image, in.label, a.read), &image.problems);
            imageDone(image);
        });
        // An empty array becomes "[]", and a filled one gets its closing bracket on its own line,
        // so the output stays valid JSON.
        if (a.format == Format::Json) out << (firstJson ? "]\n" : "\n]\n");
        if (a.format == Format::Table) PrintTable(out, rows);
        // The output is closed first; an interrupt then decides the status over any problems
        // found.
        if (Interrupted()) return InterruptExitStatus();
        return problems ? kExitFailed : kExitOk;
    }
};

}  // namespace

std::unique_ptr<Command> MakeCatalogCommand() { return std::make_unique<CatalogCommand>(); }

}  // namespace wp1::cli
