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
#include "image/DiskImage.h"
#include "convert/DocumentConversion.h"
#include "convert/DocumentGrade.h"
#include "image/Document.h"
#include "image/ImageDocuments.h"

namespace wp1::cli {
namespace {

constexpr const char* kUsage = "usage: wp1conv list [--json] [--force] IMAGE...\n";

constexpr OptionSpec kSpecs[] = {{"--json", 0, ValueKind::None}, {"--force", 'f', ValueKind::None}};

struct RowFacts {
    std::optional<std::uint16_t> startBlock;
    std::optional<std::size_t> blocks;
};

RowFacts FactsOf(const DiskImage& image, const DocumentRow& row) {
    if (!row.slot) return {};
    return {image.Directory().Entry(*row.slot).startBlock, ChainWalk(image.Directory(), *row.slot).blocks.size()};
}

template <class T>
std::string JsonNumber(const std::optional<T>& v) {
    return v ? std::to_string(*v) : "null";
}

// The name a hidden entry is reached by ("PRIVAT"); none for other rows.
std::optional<std::u16string> HiddenName(const ImageDocuments& docs, const DocumentRow& row) {
    if (row.kind != RowKind::Hidden || !row.slot) return std::nullopt;
    if (const ImageDocument* d = docs.OfSlot(*row.slot)) return d->name;
    return std::nullopt;
}

void PrintJson(std::ostream& out, const std::filesystem::path& file, const DiskImage* image,
               const ImageDocuments* docs, const std::vector<std::u16string>& errors) {
    out << "{\"image\": " << JsonString(Utf8ToU16(PathUtf8(file))) << ", \"rows\": [";
    const std::vector<DocumentRow> none;
    const std::vector<DocumentRow>& rows = docs ? docs->rows : none;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowFacts f = image ? FactsOf(*image, rows[i]) : RowFacts{};
        out << (i ? ", " : "") << "{\"row\": " << i << ", \"text\": " << JsonString(rows[i].text)
            << ", \"kind\": \"" << RowKindName(rows[i].kind) << "\", \"slot\": " << JsonNumber(rows[i].slot)
            << ", \"start_block\": " << JsonNumber(f.startBlock) << ", \"blocks\": " << JsonNumber(f.blocks);
        if (const auto name = HiddenName(*docs, rows[i])) out << ", \"name\": " << JsonString(*name);
        out << "}";
    }
    out << "]";
    if (!errors.empty()) {
        out << ", \"errors\": [";
        for (std::size_t i = 0; i < errors.size(); ++i) out << (i ? ", " : "") << JsonString(errors[i]);
        out << "]";
    }
    out << "}\n";
}

void PrintTable(std::ostream& out, const std::filesystem::path& file, const DiskImage& image,
                const ImageDocuments& docs) {
    out << Printable(file) << "\n";
    out << "   row  slot  start  blocks  name\n";
    for (std::size_t i = 0; i < docs.rows.size(); ++i) {
        const DocumentRow& row = docs.rows[i];
        const RowFacts f = FactsOf(image, row);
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

class ListCommand final : public Command {
public:
    std::string_view Name() const override { return "list"; }
    std::string_view Summary() const override { return "list the documents of disk images"; }
    void Help(std::ostream& out) const override {
        out << kUsage
            << "\nLists the directory of each disk image (*.img): one row per used slot, in slot\n"
               "order - documents by their eight-character name, and \"*sysfile\", \"*deleted\",\n"
               "\"*hidden\" for the other entries; \"*image error!\" when no slot is used. A hidden\n"
               "document's name follows \"*hidden\"; show and extract reach it by that name.\n\n"
               "  --json       one JSON object per image and line:\n"
               "               {\"image\": PATH, \"rows\": [{\"row\": 0, \"text\": \"BRIEF   \", \"kind\": \"document\",\n"
               "                \"slot\": 0, \"start_block\": 14, \"blocks\": 3}, ...]}\n"
               "               kind is document, sysfile, deleted, hidden or error; an image that\n"
               "               could not be read completely or whose chains are damaged also has\n"
               "               \"errors\": [TEXT, ...].\n"
               "  -f, --force  list an image that does not look like a WP-1 disk all the same\n\n"
               "Damage is reported on stderr, naming the image and document: an image cut off\n"
               "inside its directory, a chain that leads back into itself or runs past the end\n"
               "of the image, a run of corrupt text, directory entries that cannot be followed.\n"
               "Exit status: 0 when every image was sound, 1 when one was damaged, unreadable\n"
               "or not a WP-1 disk (the rows that could be read are still listed), 2 for usage\n"
               "errors.\n";
    }

    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        bool json = false, force = false;
        std::vector<std::filesystem::path> images;
        try {
            const ParsedArgs parsed = ParseArgs(args, kSpecs);
            for (const auto& o : parsed.options) {
                if (o.name == "--json") json = true;
                if (o.name == "--force") force = true;
            }
            for (const auto& in : parsed.inputs) images.push_back(ArgPath(in));
            if (images.empty()) throw UsageError("no image given");
        } catch (const UsageError& e) {
            Complain(err, "list", e.what());
            err << kUsage;
            return kExitUsage;
        }
        int status = kExitOk;
        for (const auto& image : images)
            if (!ListOne(image, json, force, out, err)) status = kExitFailed;
        return status;
    }

private:
    // Lists one image; false when it was not read whole.
    static bool ListOne(const std::filesystem::path& file, bool json, bool force, std::ostream& out,
                        std::ostream& err) {
        std::vector<std::u16string> errors;
        const auto fail = [&](std::u16string text) { errors.push_back(std::move(text)); };
        const std::u16string name = Utf8ToU16(PathUtf8(file));
        std::optional<DiskImage> image;
        std::optional<ImageDocuments> docs;
        if (!HasExtension(file, ".img")) {
            fail(name + u": not a disk image (the name must end in .img)");
        } else if (LoadedImage loaded = LoadDiskImage(file); !loaded.image) {
            fail(Utf8ToU16(loaded.error));
        } else {
            image = std::move(loaded.image);
            docs = ReadImageDocuments(*image, {force});
            if (docs->refused) {
                fail(name + u": " + docs->outcome.messages.front() +
                     (docs->verdict.empty || force ? u"" : u"; list it with --force"));
                docs.reset();
            } else {
                for (const auto& m : docs->outcome.messages) fail(name + u": " + m);
                // Each document graded as every command grades it: how it was
                // read, and what its conversion meets.
                for (const auto* list : {&docs->documents, &docs->hidden})
                    for (const ImageDocument& doc : *list) {
                        const Outcome graded =
                            doc.read.bytes.empty()
                                ? doc.outcome
                                : GradeConverted(doc.outcome, DamageMet(ConvertDocument(doc.document, {}, false)));
                        for (const auto& m : graded.messages) fail(name + u" [" + doc.name + u"]: " + m);
                    }
            }
        }
        if (json)
            PrintJson(out, file, image ? &*image : nullptr, docs ? &*docs : nullptr, errors);
        else if (docs)
            PrintTable(out, file, *image, *docs);
        for (const auto& e : errors) Complain(err, "list", Printable(e));
        return errors.empty();
    }
};

}  // namespace

std::unique_ptr<Command> MakeListCommand() { return std::make_unique<ListCommand>(); }

}  // namespace wp1::cli
