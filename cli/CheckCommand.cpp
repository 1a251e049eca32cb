// wp1conv check: how whole each disk image is, down to the line. Reads each
// image and the reader's log beside it (or the one given) in memory and
// writes nothing.
#include <ostream>

#include "base/FileIo.h"
#include "base/wbasic.h"
#include "capture/SectorLog.h"
#include "cli/CliUtil.h"
#include "cli/Command.h"
#include "cli/Help.h"
#include "cli/Messages.h"
#include "cli/Interrupt.h"
#include "convert/DiskCheck.h"
#include "image/DiskImage.h"

namespace wp1::cli {
namespace {

// Built once; its help text and exit statuses describe what Run and CheckOne do.
const CommandSpec& CheckSpec() {
    static const CommandSpec spec{
        "check",
        "tell which documents and lines of disk images are damaged",
        "wp1conv check [--log FILE] [--json] IMAGE...\n",
        "Checks each disk image (*.img, or - for standard input): whether it is a WP-1\n"
        "disk, and for each document the blocks of its chain, blocks past the image's\n"
        "end, a chain that leads back into itself, a block cut off by the image's end,\n"
        "blocks on sectors the flux reader's log marks bad, missing or conflicting, the\n"
        "corrupt-text runs of its conversion, and the lines of the converted text that\n"
        "come from damaged blocks. Lines are counted from 1 as the screen's line gutter\n"
        "counts them. A block on track T, sector S (\"sector T.S\") is block\n"
        "T * 12 + S + 1. A summary line per image ends its report.\n",
        {{"",
          {{"--log", 0, ValueKind::Required, "FILE",
            "the reader's log of the image (with one image only); by\n"
            "default NAME.log beside NAME.img, as a capture writes\n"
            "it, when there is one. A file that is not the reader's\nlog gives no sector facts.",
            Completion::Files},
           {"--json", 0, ValueKind::None, {},
            "one JSON object per image and line: image, log,\n"
            "sector_facts, wp1, verdict, all_whole, summary,\n"
            "directory_damage, documents [{slot, name, health,\n"
            "blocks, missing_blocks, cycle, partial_block,\n"
            "damaged_blocks [{block, sector, sector_state, past_end,\n"
            "partial, header, why, lines [FIRST, LAST] or null}],\n"
            "corrupt_runs, messages}]; sector_state is good,\n"
            "conflicting, bad, missing, or unknown when no log tells\nof the sector"}}}},
        "Exit status: 0 when every document of every image is whole, 1 when anything is\n"
        "damaged, unreadable or not a WP-1 disk, 2 for usage errors.\n",
        Completion::Images};
    return spec;
}

std::string JsonLines(const std::optional<LineRange>& r) {
    return r ? "[" + std::to_string(r->first) + ", " + std::to_string(r->last) + "]" : "null";
}

std::string JsonBlocks(const std::vector<std::uint16_t>& blocks) {
    std::string s = "[";
    for (std::size_t i = 0; i < blocks.size(); ++i) s += (i ? ", " : "") + std::to_string(blocks[i]);
    return s + "]";
}

// Leaves the object open: directory damage closes it with "}", and a damaged block first adds its
// "lines" field.
std::string JsonPlace(const BlockPlace& p) {
    return "{\"block\": " + std::to_string(p.block) + ", \"sector\": \"" + p.sector.Text() + "\", \"sector_state\": \"" +
           SectorStateName(p.sectorState) + "\", \"past_end\": " + (p.pastEnd ? "true" : "false") +
           ", \"partial\": " + (p.partial ? "true" : "false") + ", \"header\": " + (p.header ? "true" : "false") +
           ", \"why\": " + JsonString(U16(p.Why()));
}

// Returns the document chain's block list by value.
std::vector<std::uint16_t> ChainOf(const DocumentCheck& d) { return d.read.read.blocks; }

// Writes one JSON object on one line per image, so several images give JSON Lines.
void PrintJson(std::ostream& out, const std::filesystem::path& file, const std::optional<std::filesystem::path>& log,
               const ImageCheck& c) {
    out << "{\"image\": " << JsonString(Utf8ToU16(PathUtf8(file)))
        << ", \"log\": " << (log ? JsonString(Utf8ToU16(PathUtf8(*log))) : "null")
        << ", \"sector_facts\": " << (c.sectorLog ? "true" : "false")
        << ", \"wp1\": " << (c.verdict.LooksLikeWp1() ? "true" : "false") << ", \"verdict\": "
        << JsonString(U16(c.verdict.Text())) << ", \"all_whole\": " << (c.AllWhole() ? "true" : "false")
        << ", \"summary\": " << JsonString(c.Summary()) << ", \"directory_damage\": [";
    for (std::size_t i = 0; i < c.directoryDamage.size(); ++i)
        out << (i ? ", " : "") << JsonPlace(c.directoryDamage[i]) << "}";
    out << "], \"documents\": [";
    for (std::size_t i = 0; i < c.documents.size(); ++i) {
        const DocumentCheck& d = c.documents[i];
        const ChainDamage& chain = d.read.read.damage;
        out << (i ? ", " : "") << "{\"slot\": " << d.read.slot << ", \"name\": " << JsonString(d.read.name)
            << ", \"health\": \"" << HealthName(d.health) << "\", \"blocks\": " << JsonBlocks(ChainOf(d))
            << ", \"missing_blocks\": " << JsonBlocks(chain.missingBlocks)
            << ", \"cycle\": " << (chain.cycle ? "true" : "false") << ", \"partial_block\": "
            << (chain.partialBlock ? std::to_string(*chain.partialBlock) : "null") << ", \"damaged_blocks\": [";
        for (std::size_t k = 0; k < d.damaged.size(); ++k)
            out << (k ? ", " : "") << JsonPlace(d.damaged[k].place)
                << ", \"lines\": " << JsonLines(d.damaged[k].lines) << "}";
        out << "], \"corrupt_runs\": [";
        for (std::size_t k = 0; k < d.corruptRuns.size(); ++k) out << (k ? ", " : "") << JsonString(d.corruptRuns[k]);
        out << "], \"messages\": [";
        for (std::size_t k = 0; k < d.read.outcome.messages.size(); ++k)
            out << (k ? ", " : "") << JsonString(d.read.outcome.messages[k]);
        out << "]}";
    }
    out << "]}\n";
}

void PrintText(std::ostream& out, const std::filesystem::path& file, const std::optional<std::filesystem::path>& log,
               const ImageCheck& c) {
    // The log is named after the image, with a note when it gave no sector facts.
    out << Printable(file);
    if (log) out << " (log " << Printable(*log) << (c.sectorLog ? "" : ": not the reader's log, no sector facts") << ")";
    out << "\n";
    for (const DocumentCheck& d : c.documents) {
        out << "  " << Printable(d.read.name) << ": " << HealthName(d.health) << ", " << d.read.read.blocks.size()
            << (d.read.read.blocks.size() == 1 ? " block" : " blocks") << "\n";
        for (const DamagedBlock& b : d.damaged) {
            out << "    block " << b.place.block << " (sector " << b.place.sector.Text() << "): " << b.place.Why();
            // A damaged block names the lines it touches; without lines, a block after the text's
            // end or the header says so, and otherwise only why it is damaged is shown.
            if (b.lines)
                out << ": " << LinesText(d.conversion, *b.lines);
            else if (b.place.afterText)
                out << ": after the text's end";
            else if (b.place.header)
                out << ": the document header";
            out << "\n";
        }
        for (const std::u16string& run : d.corruptRuns) out << "    corrupt text: " << Printable(run) << "\n";
        for (const std::u16string& m : d.read.outcome.messages) out << "    " << Printable(m) << "\n";
    }
    // The image's summary always ends its report.
    out << Printable(file) << ": " << Printable(c.Summary()) << "\n";
}

class CheckCommand final : public Command {
public:
    const CommandSpec& Spec() const override { return CheckSpec(); }
    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        bool json = false;
        std::optional<std::filesystem::path> log;
        std::vector<std::string> images;
        try {
            const ParsedArgs parsed = ParseArgs(args, Spec().groups);
            for (const auto& o : parsed.options) {
                if (o.name == "--json") json = true;
                if (o.name == "--log") log = ArgPath(*o.value);
            }
            images = parsed.inputs;
            if (images.empty()) throw UsageError("no image given");
            StandardInputAtMostOnce(images);
            // One --log cannot belong to several images, so it is refused with more than one.
            if (log && images.size() > 1) throw UsageError("--log names the log of one image; give one image");
        } catch (const UsageError& e) {
            return UsageFailure(err, Spec(), e.what());
        }
        int status = kExitOk;
        // All images are checked even after one fails; any failure makes the status kExitFailed.
        for (const auto& image : images) {
            // Tested before each image, so the image being checked is finished first.
            if (Interrupted()) return InterruptExitStatus();
            if (!CheckOne(image, log, json, out, err)) status = kExitFailed;
        }
        return status;
    }

private:
    // Checks one image; true when all of it is whole.
    static bool CheckOne(const std::string& arg, std::optional<std::filesystem::path> log, bool json,
                         std::ostream& out, std::ostream& err) {
        // Passed by value, so a log found beside one image is not carried to the next.
        const ImageInput in = LoadImageInput(arg);
        if (!in.image) {
            Complain(err, "check", in.problem);
            return false;
        }
        const std::filesystem::path& file = in.label;
        const DiskImage& image = *in.image;
        SectorFacts facts;
        // Unless a log was given, NAME.log beside the image is used when it exists; standard input
        // has no neighbour to look beside.
        if (!log && !IsStandardInput(arg) && PathExists(LogBeside(file))) log = LogBeside(file);
        if (log) {
            LoadedSectorLog read = LoadSectorLog(*log, image.Geometry());
            // A log that cannot be loaded ends this image's check with false, and no report is
            // written.
            if (!read.facts) {
                Complain(err, "check", Printable(Utf8ToU16(read.error)));
                return false;
            }
            facts = std::move(*read.facts);
        }
        // Without a log, facts stay empty and each sector's state stays unknown.
        const ImageCheck check = CheckImage(image, facts);
        if (json)
            PrintJson(out, file, log, check);
        else
            PrintText(out, file, log, check);
        // True only when every document is whole.
        return check.AllWhole();
    }
};

}  // namespace

std::unique_ptr<Command> MakeCheckCommand() { return std::make_unique<CheckCommand>(); }

}  // namespace wp1::cli
