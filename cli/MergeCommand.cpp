// wp1conv merge: several reads of one failing disk merged block by block into
// one image, with a report of every block that was not read alike by all.
#include <ostream>

#include "base/FileIo.h"
#include "base/wbasic.h"
#include "capture/SectorLog.h"
#include "cli/CliUtil.h"
#include "cli/Command.h"
#include "cli/Help.h"
#include "cli/Messages.h"
#include "convert/DiskCheck.h"
#include "convert/MergeReport.h"
#include "batch/OutputFile.h"
#include "image/MergeReads.h"

namespace wp1::cli {
namespace {

// Built once on first use and kept for the program's life, so Spec() can return a reference.
const CommandSpec& MergeSpec() {
    static const CommandSpec spec{
        "merge",
        "merge several reads of one disk into one image",
        "wp1conv merge READ.img READ.img... -o OUT.img [--log FILE...] [--report FILE.json]\n",
        "Merges two or more images read from the same disk, block by block. A read has\n"
        "a block when its image holds the whole block and its log does not mark the\n"
        "block's sector bad or missing. Where the reads that have a block agree, it is\n"
        "taken; where they differ, the bytes most of them hold; on a tie, the bytes of\n"
        "the read whose log marks the sector good. A read that lacks a block never\n"
        "outvotes one that has it. A block no rule decides stays in doubt (the first\n"
        "read's bytes are written). The merged image is as long as the longest read.\n",
        {{"",
          {{"--out", 'o', ValueKind::Required, "OUT.img", "the merged image; never replaces an existing file",
            Completion::Files},
           {"--log", 0, ValueKind::Required, "FILE",
            "the reader's log of each read, once per read in the\n"
            "order of the reads; by default NAME.log beside each\nNAME.img when there is one",
            Completion::Files},
           {"--report", 0, ValueKind::Required, "FILE.json",
            "writes every block decided by vote, by log or filled\n"
            "from some reads, and every block in doubt, with the\n"
            "documents and lines of the merged image it touches;\nnever replaces an existing file",
            Completion::Files}}}},
        "Exit status: 0 when no block is in doubt, 1 when some are (the image is\n"
        "written all the same) or a file could not be read or written, 2 for usage\n"
        "errors.\n",
        Completion::Images};
    return spec;
}

// One read: its image path, the log used for it if any, the image's bytes, and what that log says
// of each sector. bytes and facts are filled in only after the arguments pass their checks.
struct ReadFile {
    std::filesystem::path image;
    std::optional<std::filesystem::path> log;
    std::vector<std::uint8_t> bytes;
    std::optional<SectorFacts> facts;
};

// Builds the JSON report. For each read it gives the image path, the log path, whether its facts
// came from a reader's log, and its size in bytes; it then adds the merge result and the check of
// the merged image.
std::string Report(const std::vector<ReadFile>& reads, const std::filesystem::path& out, const MergeResult& merged,
                   const ImageCheck& check, const DiskGeometry& g) {
    std::vector<MergeReportRead> named;
    for (const ReadFile& r : reads)
        named.push_back({PathUtf8(r.image), r.log ? std::optional<std::string>(PathUtf8(*r.log)) : std::nullopt,
                         r.facts && r.facts->readerLog, r.bytes.size()});
    return MergeReportJson(named, PathUtf8(out), merged, check, g);
}

class MergeCommand final : public Command {
public:
    const CommandSpec& Spec() const override { return MergeSpec(); }
    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        std::optional<std::filesystem::path> output, report;
        std::vector<std::filesystem::path> logs;
        std::vector<ReadFile> reads;
        try {
            const ParsedArgs parsed = ParseArgs(args, Spec().groups);
            for (const auto& o : parsed.options) {
                // --out and --report keep the last value given, while --log values are collected
                // in the order they appear.
                if (o.name == "--out") output = ArgPath(*o.value);
                if (o.name == "--log") logs.push_back(ArgPath(*o.value));
                if (o.name == "--report") report = ArgPath(*o.value);
            }
            for (const auto& in : parsed.inputs) reads.push_back({ArgPath(in), {}, {}, {}});
            if (!output) throw UsageError("no merged image given (-o OUT.img)");
            if (reads.size() < 2) throw UsageError("give two reads or more");
            // Logs are paired with reads by position, so the counts must match. For example, three
            // reads with two --log options is a usage error, while three reads with no --log fall
            // back to NAME.log beside each image.
            if (!logs.empty() && logs.size() != reads.size())
                throw UsageError("give one --log per read (" + std::to_string(reads.size()) + "), or none");
        } catch (const UsageError& e) {
            return UsageFailure(err, Spec(), e.what());
        }
        // Both outputs are checked before any read is loaded, so an existing file stops the run
        // before any work is done.
        for (const auto& f : {output, report})
            if (f && PathExists(*f)) {
                Complain(err, "merge", ExistsAlready(*f));
                return kExitFailed;
            }
        for (std::size_t i = 0; i < reads.size(); ++i) {
            ReadFile& r = reads[i];
            FileRead read = ReadWholeFile(r.image);
            // A read that opened but came with a message counts as unreadable too, and any single
            // one stops the whole merge.
            if (!read.opened || !read.message.empty()) {
                Complain(err, "merge", CannotUse(r.image, read.message));
                return kExitFailed;
            }
            r.bytes = std::move(read.bytes);
            // Explicit logs pair by index. Otherwise NAME.log is used only when it exists, and a
            // read without a log has no sector facts.
            if (!logs.empty())
                r.log = logs[i];
            else if (PathExists(LogBeside(r.image)))
                r.log = LogBeside(r.image);
            if (r.log) {
                // The log is interpreted with the geometry that ImageGeometry derives from this
                // read's own bytes.
                LoadedSectorLog log = LoadSectorLog(*r.log, ImageGeometry(r.bytes));
                // A log that cannot be loaded stops the run instead of letting the merge go ahead
                // without it.
                if (!log.facts) {
                    Complain(err, "merge", Printable(Utf8ToU16(log.error)));
                    return kExitFailed;
                }
                r.facts = std::move(log.facts);
            }
        }
        std::vector<MergeRead> inputs;
        for (const ReadFile& r : reads) inputs.push_back({r.bytes, r.facts});
        // The geometry comes from the first read only, and both the merge and the check below use
        // it.
        const DiskGeometry& g = ImageGeometry(reads.front().bytes);
        const MergeResult merged = MergeReads(inputs, g);

        // The merged image is checked with empty sector facts, so the check judges only its bytes
        // and no read's log.
        const DiskImage image(merged.bytes, g);
        const ImageCheck check = CheckImage(image, SectorFacts{});
        // The image is written before the summary and the report, so it is on disk even when
        // blocks are in doubt.
        const WriteResult written =
            WriteNewFile(*output, std::string_view(reinterpret_cast<const char*>(merged.bytes.data()), merged.bytes.size()));
        if (!written.ok) {
            Complain(err, "merge", Printable(Utf8ToU16(written.error)));
            return kExitFailed;
        }
        // The summary lines go to out only once the image has been written.
        for (const std::string& line : MergeReportLines(merged, reads.size(), PathUtf8(*output), check, g))
            out << Printable(Utf8ToU16(line)) << "\n";
        // A report that cannot be written fails the run, even though the image is already on disk.
        if (report) {
            const std::string text = Report(reads, *output, merged, check, g);
            const WriteResult r = WriteNewFile(*report, text);
            if (!r.ok) {
                Complain(err, "merge", Printable(Utf8ToU16(r.error)));
                return kExitFailed;
            }
        }
        // Blocks in doubt give kExitFailed even when every file was written.
        return merged.AnyDoubt() ? kExitFailed : kExitOk;
    }
};

}  // namespace

std::unique_ptr<Command> MakeMergeCommand() { return std::make_unique<MergeCommand>(); }

}  // namespace wp1::cli
