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
#include "image/Document.h"

namespace wp1::cli {
namespace {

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

void PrintJson(std::ostream& out, const std::filesystem::path& file, const DiskImage* image,
               const std::vector<DocumentRow>& rows, const std::vector<std::string>& errors) {
    out << "{\"image\": " << JsonString(Utf8ToU16(PathUtf8(file))) << ", \"rows\": [";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowFacts f = image ? FactsOf(*image, rows[i]) : RowFacts{};
        out << (i ? ", " : "") << "{\"row\": " << i << ", \"text\": " << JsonString(rows[i].text)
            << ", \"kind\": \"" << RowKindName(rows[i].kind) << "\", \"slot\": " << JsonNumber(rows[i].slot)
            << ", \"start_block\": " << JsonNumber(f.startBlock) << ", \"blocks\": " << JsonNumber(f.blocks) << "}";
    }
    out << "]";
    if (!errors.empty()) {
        out << ", \"errors\": [";
        for (std::size_t i = 0; i < errors.size(); ++i) out << (i ? ", " : "") << JsonString(Utf8ToU16(errors[i]));
        out << "]";
    }
    out << "}\n";
}

void PrintTable(std::ostream& out, const std::filesystem::path& file, const DiskImage& image,
                const std::vector<DocumentRow>& rows) {
    out << Printable(file) << "\n";
    out << "   row  slot  start  blocks  name\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowFacts f = FactsOf(image, rows[i]);
        const auto cell = [](auto v, int w) {
            std::ostringstream s;
            s << std::setw(w);
            if (v)
                s << *v;
            else
                s << "-";
            return s.str();
        };
        out << std::setw(6) << i << cell(rows[i].slot, 6) << cell(f.startBlock, 7) << cell(f.blocks, 8) << "  "
            << Printable(rows[i].text) << "\n";
    }
}

const CommandSpec& ListSpec() {
    static const CommandSpec spec{
        "list",
        "list the documents of disk images",
        "wp1conv list [--json] [--any-image] IMAGE...\n",
        "Lists the directory of each disk image (*.img, or - for standard input): one\n"
        "row per used slot, in slot order - documents by their eight-character name,\n"
        "and \"*sysfile\", \"*deleted\", \"*hidden\" for the other entries; \"*image\n"
        "error!\" when no slot is used.\n",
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
        "of the image, directory entries that cannot be a WP-1 document's.\n"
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
            const ParsedArgs parsed = ParseArgs(args, Spec().groups);
            for (const auto& o : parsed.options) {
                if (o.name == "--json") json = true;
                if (o.name == "--any-image") anyImage = true;
            }
            images = parsed.inputs;
            if (images.empty()) throw UsageError("no image given");
            StandardInputAtMostOnce(images);
        } catch (const UsageError& e) {
            return UsageFailure(err, Spec(), e.what());
        }
        int status = kExitOk;
        for (const auto& image : images)
            if (!ListOne(image, json, anyImage, out, err)) status = kExitFailed;
        return status;
    }

private:
    // Lists one image; false when it was not read whole.
    static bool ListOne(const std::string& arg, bool json, bool anyImage, std::ostream& out, std::ostream& err) {
        std::vector<std::string> errors;
        const auto fail = [&](std::string text) { errors.push_back(std::move(text)); };
        ImageInput in = LoadImageInput(arg);
        const std::filesystem::path& file = in.label;
        const std::string name = Printable(file);
        std::vector<DocumentRow> rows;
        bool shown = in.image.has_value();
        if (!in.image) {
            fail(in.problem);
        } else {
            const DiskImage& image = *in.image;
            const DiskVerdict verdict = CheckDisk(image);
            if (!verdict.LooksLikeWp1()) {
                fail(NotAWp1Disk(file, verdict, anyImage));
                shown = anyImage && !verdict.empty;
            } else {
                for (const std::size_t slot : verdict.invalidSlots)
                    fail(Subject(file, TrimBlanks(image.EntryName(slot))) + ": the directory entry in slot " +
                         std::to_string(slot) + " cannot be a WP-1 document's (garbage)");
            }
            if (!image.DirectoryComplete()) fail(name + ": " + ShortDirectoryNote(image));
            if (shown) {
                rows = image.Rows();
                for (const auto& row : rows) {
                    if (row.kind != RowKind::Document) continue;
                    const DocumentBytes read = image.ReadDocument(*row.slot);
                    Report(fail, Subject(file, TrimBlanks(row.text)), ChainOutcome(read, u""));
                }
            }
        }
        if (json)
            PrintJson(out, file, in.image ? &*in.image : nullptr, rows, errors);
        else if (shown)
            PrintTable(out, file, *in.image, rows);
        for (const auto& e : errors) Complain(err, "list", e);
        return errors.empty();
    }

    template <class Fail>
    static void Report(Fail& fail, const std::string& label, const Outcome& outcome) {
        for (const auto& m : outcome.messages) fail(label + ": " + Printable(m));
    }
};

}  // namespace

std::unique_ptr<Command> MakeListCommand() { return std::make_unique<ListCommand>(); }

}  // namespace wp1::cli
