// wp1conv list: the document list of each disk image, as the Convert page
// shows it, with slots, start blocks and chain lengths.
#include <algorithm>
#include <iomanip>
#include <sstream>
#include <ostream>

#include "cli/CliUtil.h"
#include "cli/Command.h"
#include "convert/WP1convert.h"
#include "base/wbasic.h"
#include "base/FileIo.h"
#include "export/ShowFile.h"

namespace wp1::cli {
namespace {

struct RowFacts {
    std::optional<std::uint16_t> startBlock;
    std::optional<std::size_t> blocks;
};

RowFacts FactsOf(const ConvertSession& session, const DocumentRow& row) {
    if (!row.slot) return {};
    return {session.Directory().Entry(*row.slot).startBlock, ChainWalk(session.Directory(), *row.slot).blocks.size()};
}

template <class T>
std::string JsonNumber(const std::optional<T>& v) {
    return v ? std::to_string(*v) : "null";
}

void PrintJson(std::ostream& out, const std::filesystem::path& image, const ConvertSession& session,
               const std::vector<std::u16string>& errors) {
    out << "{\"image\": " << JsonString(Utf8ToU16(PathUtf8(image))) << ", \"rows\": [";
    const auto& rows = session.Page().lb_image;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowFacts f = FactsOf(session, rows[i]);
        out << (i ? ", " : "") << "{\"row\": " << i << ", \"text\": " << JsonString(rows[i].text)
            << ", \"kind\": \"" << RowKindName(rows[i].kind) << "\", \"slot\": " << JsonNumber(rows[i].slot)
            << ", \"start_block\": " << JsonNumber(f.startBlock) << ", \"blocks\": " << JsonNumber(f.blocks) << "}";
    }
    out << "]";
    if (!errors.empty()) {
        out << ", \"errors\": [";
        for (std::size_t i = 0; i < errors.size(); ++i)
            out << (i ? ", " : "") << JsonString(errors[i]);
        out << "]";
    }
    out << "}\n";
}

void PrintTable(std::ostream& out, const std::filesystem::path& image, const ConvertSession& session) {
    out << Printable(image) << "\n";
    out << "   row  slot  start  blocks  name\n";
    const auto& rows = session.Page().lb_image;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowFacts f = FactsOf(session, rows[i]);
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

// Faults of the documents' chains: a chain that leads back into itself, or
// blocks that lie past the end of the image.
void ChainFaults(const std::filesystem::path& image, const ConvertSession& session,
                 std::vector<std::u16string>& faults) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(image, ec);
    if (ec) return;
    for (const auto& row : session.Page().lb_image) {
        if (row.kind != RowKind::Document) continue;
        const Chain chain = ChainWalk(session.Directory(), *row.slot);
        const auto missing = std::count_if(chain.blocks.begin(), chain.blocks.end(), [&](std::uint16_t b) {
            return (std::uintmax_t{b} - 1) * kBlockSize >= size;
        });
        const std::u16string name = Utf8ToU16(PathUtf8(image)) + u" [" + TrimBlanks(row.text) + u"]: ";
        if (chain.cycle) faults.push_back(name + u"the block chain leads back into itself");
        if (missing > 0)
            faults.push_back(name + Utf8ToU16(std::to_string(missing)) + u" of " +
                             Utf8ToU16(std::to_string(chain.blocks.size())) + u" blocks lie past the end of the image");
    }
}

class ListCommand final : public Command {
public:
    std::string_view Name() const override { return "list"; }
    std::string_view Summary() const override { return "list the documents of disk images"; }
    void Help(std::ostream& out) const override {
        out << "usage: wp1conv list [--json] IMAGE...\n\n"
               "Lists the directory of each disk image (*.img): one row per used slot, in slot\n"
               "order - documents by their eight-character name, and \"*sysfile\", \"*deleted\",\n"
               "\"*hidden\" for the other entries; \"*image error!\" when no slot is used.\n\n"
               "  --json   one JSON object per image and line:\n"
               "           {\"image\": PATH, \"rows\": [{\"row\": 0, \"text\": \"BRIEF   \", \"kind\": \"document\",\n"
               "            \"slot\": 0, \"start_block\": 14, \"blocks\": 3}, ...]}\n"
               "           kind is document, sysfile, deleted, hidden or error; an image that\n"
               "           could not be read completely or whose chains are damaged also has\n"
               "           \"errors\": [TEXT, ...].\n\n"
               "Damage is reported on stderr: an image cut off inside its directory, a document\n"
               "chain that leads back into itself or runs past the end of the image.\n"
               "Exit status: 0 when every image was sound, 1 when one was damaged or unreadable\n"
               "(the rows that could be read are still listed), 2 for usage errors.\n";
    }

    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        bool json = false;
        std::vector<std::filesystem::path> images;
        for (const auto& a : args) {
            if (a == "--json")
                json = true;
            else if (a.size() > 1 && a[0] == '-')
                return Usage(err, "unknown option " + a);
            else
                images.push_back(ArgPath(a));
        }
        if (images.empty()) return Usage(err, "no image given");

        int status = kExitOk;
        for (const auto& image : images)
            if (!ListOne(image, json, out, err)) status = kExitFailed;
        return status;
    }

private:
    static int Usage(std::ostream& err, const std::string& message) {
        Complain(err, "list", message);
        err << "usage: wp1conv list [--json] IMAGE...\n";
        return kExitUsage;
    }

    // Lists one image; false when it could not be read completely.
    static bool ListOne(const std::filesystem::path& image, bool json, std::ostream& out, std::ostream& err) {
        const ConversionOptions options;
        const OptionsHost host(options);
        CliUi ui;
        ConvertSession session(host, ui);
        std::vector<std::u16string> errors;
        if (!HasExtension(image, ".img")) {
            errors.push_back(Utf8ToU16(PathUtf8(image)) + u": not a disk image (the name must end in .img)");
        } else {
            session.FileListBox1Click(image);
            errors = ui.errors;
            const auto& log = session.Page().memo_convLog;
            errors.insert(errors.end(), log.begin(), log.end());
            if (ui.errors.empty()) ChainFaults(image, session, errors);
        }
        if (json)
            PrintJson(out, image, session, errors);
        else if (session.Page().lb_image_visible && ui.errors.empty())
            PrintTable(out, image, session);
        for (const auto& e : errors) Complain(err, "list", Printable(e));
        return errors.empty();
    }
};

}  // namespace

std::unique_ptr<Command> MakeListCommand() { return std::make_unique<ListCommand>(); }

}  // namespace wp1::cli
