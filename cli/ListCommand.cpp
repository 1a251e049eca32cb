// wp1conv list: the document list of each disk image, as the Convert page
// shows it, with slots, start blocks and chain lengths. Reads each image in
// memory and writes nothing.
#include <iomanip>
#include <ostream>
#include <sstream>

#include "base/FileIo.h"
#include "base/wbasic.h"
#include "cli/CliUtil.h"
#include "cli/Command.h"
#include "cli/Help.h"
#include "cli/Messages.h"
#include "image/DiskImage.h"
#include "convert/DocumentConversion.h"
#include "convert/DocumentGrade.h"
#include "image/Document.h"
#include "image/ImageDocuments.h"

namespace wp1::cli {
namespace {

// What the directory tells about a row's slot: its start block and the number of blocks its chain
// walk returns. Both stay empty for a row without a slot.
struct RowFacts {
    std::optional<std::uint16_t> startBlock;
    std::optional<std::size_t> blocks;
};

// The block count is the size of the block list ChainWalk returns for the slot.
RowFacts FactsOf(const DiskImage& image, const DocumentRow& row) {
    if (!row.slot) return {};
    return {image.Directory().Entry(*row.slot).startBlock, ChainWalk(image.Directory(), *row.slot).blocks.size()};
}

// Renders an optional number for JSON: the value in decimal, or null when it is empty. For
// example, slot 3 gives "3" and no slot gives null.
template <class T>
std::string JsonNumber(const std::optional<T>& v) {
    return v ? std::to_string(*v) : "null";
}

// The name a hidden entry is reached by ("PRIVAT"); none for other rows.
std::optional<std::u16string> HiddenName(const ImageDocuments& docs, const DocumentRow& row) {
    // Only a hidden row with a slot gets a name, and only when docs holds a document for that
    // slot; any other row prints no name.
    if (row.kind != RowKind::Hidden || !row.slot) return std::nullopt;
    if (const ImageDocument* d = docs.OfSlot(*row.slot)) return d->name;
    return std::nullopt;
}

// Writes one JSON object on one line. image and docs are null when the image could not be loaded
// or was refused; rows is then empty. The errors array is written only when there are errors.
void PrintJson(std::ostream& out, const std::filesystem::path& file, const DiskImage* image,
               const ImageDocuments* docs, const std::vector<std::string>& errors) {
    out << "{\"image\": " << JsonString(Utf8ToU16(PathUtf8(file))) << ", \"rows\": [";
    const std::vector<DocumentRow> none;
    // An empty fallback list makes the loop run zero times when docs is null.
    const std::vector<DocumentRow>& rows = docs ? docs->rows : none;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowFacts f = image ? FactsOf(*image, rows[i]) : RowFacts{};
        out << (i ? ", " : "") << "{\"row\": " << i << ", \"text\": " << JsonString(rows[i].text)
            << ", \"kind\": \"" << RowKindName(rows[i].kind) << "\", \"slot\": " << JsonNumber(rows[i].slot)
            << ", \"start_block\": " << JsonNumber(f.startBlock) << ", \"blocks\": " << JsonNumber(f.blocks);
        // This line runs only when rows is not empty, and rows is not empty only when docs is set,
        // so *docs is valid here.
        if (const auto name = HiddenName(*docs, rows[i])) out << ", \"name\": " << JsonString(*name);
        out << "}";
    }
    out << "]";
    if (!errors.empty()) {
        out << ", \"errors\": [";
        for (std::size_t i = 0; i < errors.size(); ++i) out << (i ? ", " : "") << JsonString(Utf8ToU16(errors[i]));
        out << "]";
    }
    out << "}\n";
}

// Writes the image's name, then a fixed-width table: row index in 6 columns, slot in 6, start
// block in 7 and blocks in 8, followed by the row's text.
void PrintTable(std::ostream& out, const std::filesystem::path& file, const DiskImage& image,
                const ImageDocuments& docs) {
    out << Printable(file) << "\n";
    out << "   row  slot  start  blocks  name\n";
    for (std::size_t i = 0; i < docs.rows.size(); ++i) {
        const DocumentRow& row = docs.rows[i];
        const RowFacts f = FactsOf(image, row);
        // Right-aligns an optional value in w columns, or prints a dash when it is empty. For
        // example, slot 5 at width 6 gives "     5", and no slot gives "     -".
        const auto cell = [](auto v, int w) {
            std::ostringstream s;
            s << std::setw(w);
            if (v)
                s << *v;
            else
                s << "-";
            return s.str();
        };
        out << std::setw(6) << i << cell(row.slot, 6) << cell(f.startBlock, 7) << cell(f.blocks, 8) << "  "
            << Printable(row.text);
        // A hidden entry is reached by its name: show and extract take it.
        if (const auto name = HiddenName(docs, row)) out << " " << Printable(*name);
        out << "\n";
    }
}

// Built once on first use and kept for the program's life, so Spec() can hand out a reference.
const CommandSpec& ListSpec() {
    static const CommandSpec spec{
        "list",
        "list the documents of disk images",
        "wp1conv list [--json] [--any-image] IMAGE...\n",
        "Lists the directory of each disk image (*.img, or - for standard input): one\n"
        "row per used slot, in slot order - documents by their eight-character name,\n"
        "and \"*sysfile\", \"*deleted\", \"*hidden\" for the other entries; \"*image\n"
        "error!\" when no slot is used. A hidden document's name follows \"*hidden\";\n"
        "show and extract reach it by that name.\n",
        {{"",
          {{"--json", 0, ValueKind::None, {},
            "one JSON object per image and line:\n"
            "{\"image\": PATH, \"rows\": [{\"row\": 0, \"text\": \"BRIEF   \",\n"
            " \"kind\": \"document\", \"slot\": 0, \"start_block\": 14, \"blocks\": 3},\n"
            " ...]}\n"
            "kind is document, sysfile, deleted, hidden or error; an image\n"
            "that could not be read completely or whose chains are damaged\n"
            "also has \"errors\": [TEXT, ...]."},
           AnyImageOption("list an image that does not look like a WP-1 disk all\nthe same"),
           AnyImageOldSpelling()}}},
        "Damage is reported on stderr, naming the image and document: an image cut off\n"
        "inside its directory, a chain that leads back into itself or runs past the end\n"
        "of the image, a run of corrupt text, directory entries that cannot be followed.\n"
        "Exit status: 0 when every image was sound, 1 when one was damaged, unreadable\n"
        "or not a WP-1 disk (the rows that could be read are still listed), 2 for usage\n"
        "errors.\n",
        Completion::Images};
    return spec;
}

class ListCommand final : public Command {
public:
    const CommandSpec& Spec() const override { return ListSpec(); }

    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        bool json = false, anyImage = false;
        std::vector<std::string> images;
        try {
            // --json switches the output to one JSON line per image. --any-image is passed on to
            // the reader so it accepts an image that does not look like a WP-1 disk. Every other
            // argument is an image.
            const ParsedArgs parsed = ParseArgs(args, Spec().groups);
            for (const auto& o : parsed.options) {
                if (o.name == "--json") json = true;
                if (o.name == "--any-image") anyImage = true;
            }
            images = parsed.inputs;
            if (images.empty()) throw UsageError("no image given");
            // StandardInputAtMostOnce may throw a UsageError, which is reported like the other
            // usage errors.
            StandardInputAtMostOnce(images);
        } catch (const UsageError& e) {
            return UsageFailure(err, Spec(), e.what());
        }
        // Every image is listed even after one fails, and any failure turns the exit status into
        // kExitFailed.
        int status = kExitOk;
        for (const auto& image : images)
            if (!ListOne(image, json, anyImage, out, err)) status = kExitFailed;
        return status;
    }

private:
    // Lists one image; false when it was not read whole.
    static bool ListOne(const std::string& arg, bool json, bool anyImage, std::ostream& out, std::ostream& err) {
        // Every problem is collected here and printed on err only after the listing, so the rows
        // come before the complaints. An empty list means the image was read whole.
        std::vector<std::string> errors;
        const auto fail = [&](std::string text) { errors.push_back(std::move(text)); };
        ImageInput in = LoadImageInput(arg);
        const std::filesystem::path& file = in.label;
        std::optional<ImageDocuments> docs;
        // An image that could not be loaded yields only its problem: no table, and in JSON an
        // object with no rows.
        if (!in.image) {
            fail(in.problem);
        } else {
            docs = ReadImageDocuments(*in.image, {anyImage});
            // A refused image is dropped entirely, so none of its directory is printed; only the
            // refusal is reported.
            if (docs->refused) {
                fail(NotAWp1Disk(file, docs->verdict, anyImage));
                docs.reset();
            } else {
                // Messages about the directory itself come first, each prefixed with the image's
                // name.
                for (const auto& m : docs->outcome.messages) fail(Subject(file) + ": " + Printable(m));
                // Each document graded as every command grades it: how it was
                // read, and what its conversion meets.
                for (const auto* list : {&docs->documents, &docs->hidden})
                    for (const ImageDocument& doc : *list) {
                        // A document with no bytes read keeps the outcome of its reading. Any
                        // other document is converted with empty options only to grade the damage
                        // the conversion meets; the converted result is then discarded.
                        const Outcome graded =
                            doc.read.bytes.empty()
                                ? doc.outcome
                                : GradeConverted(doc.outcome, DamageMet(ConvertDocument(doc.document, {}, false)));
                        for (const auto& m : graded.messages) fail(Subject(file, doc.name) + ": " + Printable(m));
                    }
            }
        }
        // JSON is written for every image, even one that failed to load, whereas the table is
        // written only when the directory was read.
        if (json)
            PrintJson(out, file, in.image ? &*in.image : nullptr, docs ? &*docs : nullptr, errors);
        else if (docs)
            PrintTable(out, file, *in.image, *docs);
        // The complaints go to err under the command name "list", after this image's listing.
        for (const auto& e : errors) Complain(err, "list", e);
        return errors.empty();
    }
};

}  // namespace

// Creates a new list command; it holds no state of its own.
std::unique_ptr<Command> MakeListCommand() { return std::make_unique<ListCommand>(); }

}  // namespace wp1::cli
