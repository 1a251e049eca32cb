// wp1conv check: how whole each disk image is, down to the line. Reads each
// image and the reader's log beside it (or the one given) in memory and
// writes nothing.
#include <ostream>

#include "base/FileIo.h"
#include "base/wbasic.h"
#include "capture/SectorLog.h"
#include "cli/CliUtil.h"
#include "cli/Command.h"
#include "cli/Interrupt.h"
#include "convert/DiskCheck.h"
#include "image/DiskImage.h"

namespace wp1::cli {
namespace {

constexpr const char* kUsage = "usage: wp1conv check [--log FILE] [--json] IMAGE...\n";

constexpr OptionSpec kSpecs[] = {{"--json", 0, ValueKind::None}, {"--log", 0, ValueKind::Required}};

std::string JsonLines(const std::optional<LineRange>& r) {
    return r ? "[" + std::to_string(r->first) + ", " + std::to_string(r->last) + "]" : "null";
}

std::string JsonBlocks(const std::vector<std::uint16_t>& blocks) {
    std::string s = "[";
    for (std::size_t i = 0; i < blocks.size(); ++i) s += (i ? ", " : "") + std::to_string(blocks[i]);
    return s + "]";
}

std::string JsonPlace(const BlockPlace& p) {
    return "{\"block\": " + std::to_string(p.block) + ", \"sector\": \"" + p.sector.Text() + "\", \"sector_state\": \"" +
           SectorStateName(p.sectorState) + "\", \"past_end\": " + (p.pastEnd ? "true" : "false") +
           ", \"partial\": " + (p.partial ? "true" : "false") + ", \"header\": " + (p.header ? "true" : "false") +
           ", \"why\": " + JsonString(U16(p.Why()));
}

std::vector<std::uint16_t> ChainOf(const DocumentCheck& d) { return d.read.read.blocks; }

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
    out << Printable(file);
    if (log) out << " (log " << Printable(*log) << (c.sectorLog ? "" : ": not the reader's log, no sector facts") << ")";
    out << "\n";
    for (const DocumentCheck& d : c.documents) {
        out << "  " << Printable(d.read.name) << ": " << HealthName(d.health) << ", " << d.read.read.blocks.size()
            << (d.read.read.blocks.size() == 1 ? " block" : " blocks") << "\n";
        for (const DamagedBlock& b : d.damaged) {
            out << "    block " << b.place.block << " (sector " << b.place.sector.Text() << "): " << b.place.Why();
            if (b.lines)
                out << ": lines " << LineRangeText(d.conversion, *b.lines);
            else if (b.place.afterText)
                out << ": after the text's end";
            else if (b.place.header)
                out << ": the document header";
            out << "\n";
        }
        for (const std::u16string& run : d.corruptRuns) out << "    corrupt text: " << Printable(run) << "\n";
        for (const std::u16string& m : d.read.outcome.messages) out << "    " << Printable(m) << "\n";
    }
    out << Printable(file) << ": " << Printable(c.Summary()) << "\n";
}

class CheckCommand final : public Command {
public:
    std::string_view Name() const override { return "check"; }
    std::string_view Summary() const override { return "tell which documents and lines of disk images are damaged"; }
    void Help(std::ostream& out) const override {
        out << kUsage
            << "\nChecks each disk image (*.img): whether it is a WP-1 disk, and for each document\n"
               "the blocks of its chain, blocks past the image's end, a chain that leads back\n"
               "into itself, a block cut off by the image's end, blocks on sectors the flux\n"
               "reader's log marks bad, missing or conflicting, the corrupt-text runs of its\n"
               "conversion, and the lines of the converted text that come from damaged blocks.\n"
               "Lines are counted from 1 as the screen's line gutter counts them. A block on\n"
               "track T, sector S (\"sector T.S\") is block T * 12 + S + 1.\n"
               "A summary line per image ends its report.\n\n"
               "  --log FILE   the reader's log of the image (with one image only); by default\n"
               "               NAME.log beside NAME.img, as a capture writes it, when there is\n"
               "               one. A file that is not the reader's log gives no sector facts.\n"
               "  --json       one JSON object per image and line: image, log, sector_facts,\n"
               "               wp1, verdict, all_whole, summary, directory_damage, documents\n"
               "               [{slot, name, health, blocks, missing_blocks, cycle,\n"
               "               partial_block, damaged_blocks [{block, sector, sector_state,\n"
               "               past_end, partial, header, why, lines [FIRST, LAST] or null}],\n"
               "               corrupt_runs, messages}]\n\n"
               "Exit status: 0 when every document of every image is whole, 1 when anything is\n"
               "damaged, unreadable or not a WP-1 disk, 2 for usage errors.\n";
    }

    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        bool json = false;
        std::optional<std::filesystem::path> log;
        std::vector<std::filesystem::path> images;
        try {
            const ParsedArgs parsed = ParseArgs(args, kSpecs);
            for (const auto& o : parsed.options) {
                if (o.name == "--json") json = true;
                if (o.name == "--log") log = ArgPath(*o.value);
            }
            for (const auto& in : parsed.inputs) images.push_back(ArgPath(in));
            if (images.empty()) throw UsageError("no image given");
            if (log && images.size() > 1) throw UsageError("--log names the log of one image; give one image");
        } catch (const UsageError& e) {
            Complain(err, "check", e.what());
            err << kUsage;
            return kExitUsage;
        }
        int status = kExitOk;
        for (const auto& image : images) {
            if (Interrupted()) return kExitInterrupted;
            if (!CheckOne(image, log, json, out, err)) status = kExitFailed;
        }
        return status;
    }

private:
    // Checks one image; true when all of it is whole.
    static bool CheckOne(const std::filesystem::path& file, std::optional<std::filesystem::path> log, bool json,
                         std::ostream& out, std::ostream& err) {
        if (!HasExtension(file, ".img")) {
            Complain(err, "check", Printable(file) + ": not a disk image (the name must end in .img)");
            return false;
        }
        LoadedImage loaded = LoadDiskImage(file);
        if (!loaded.image) {
            Complain(err, "check", Printable(Utf8ToU16(loaded.error)));
            return false;
        }
        const DiskImage& image = *loaded.image;
        SectorFacts facts;
        if (!log && PathExists(LogBeside(file))) log = LogBeside(file);
        if (log) {
            LoadedSectorLog read = LoadSectorLog(*log, image.Geometry());
            if (!read.facts) {
                Complain(err, "check", Printable(Utf8ToU16(read.error)));
                return false;
            }
            facts = std::move(*read.facts);
        }
        const ImageCheck check = CheckImage(image, facts);
        if (json)
            PrintJson(out, file, log, check);
        else
            PrintText(out, file, log, check);
        return check.AllWhole();
    }
};

}  // namespace

std::unique_ptr<Command> MakeCheckCommand() { return std::make_unique<CheckCommand>(); }

}  // namespace wp1::cli
