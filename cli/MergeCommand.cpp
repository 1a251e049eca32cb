// wp1conv merge: several reads of one failing disk merged block by block into
// one image, with a report of every block that was not read alike by all.
#include <ostream>

#include "base/wbasic.h"
#include "capture/ReadsMerge.h"
#include "cli/CliUtil.h"
#include "cli/Command.h"
#include "cli/Help.h"
#include "cli/Messages.h"

namespace wp1::cli {
namespace {

const CommandSpec& MergeSpec() {
    static const CommandSpec spec{
        "merge",
        "merge several reads of one disk into one image",
        "wp1conv merge READ.img READ.img... -o OUT.img [--log FILE...] [--report FILE.json]\n",
        "Merges two or more images read from the same disk, block by block. A read's\n"
        "copy of a block is sound when its image holds the whole block and its log\n"
        "does not mark the block's sector conflicting, bad or missing; only sound\n"
        "copies decide. Where they agree, the block is taken; where they differ, the\n"
        "bytes most of them hold; on a tie, the bytes of the read whose log tells the\n"
        "sector was read whole. A block with no sound copy, or a tie no log breaks,\n"
        "stays in doubt (the first read's bytes of a tie are written, else the copy\n"
        "with the mildest mark). The merged image is as long as the longest read.\n"
        "For every block not read alike by all, the report names the reads whose\n"
        "bytes were used and what became of the others (outvoted, unconfirmed, tied,\n"
        "conflicting, bad, missing, cut off); reads are counted from 1.\n",
        {{"",
          {{"--out", 'o', ValueKind::Required, "OUT.img", "the merged image; never replaces an existing file",
            Completion::Files},
           {"--log", 0, ValueKind::Required, "FILE",
            "the reader's log of each read, once per read in the\n"
            "order of the reads; by default NAME.log beside each\nNAME.img when there is one",
            Completion::Files},
           {"--report", 0, ValueKind::Required, "FILE.json",
            "writes every block decided by vote, by log or filled\n"
            "from some reads, and every block in doubt, with what\n"
            "became of each read's copy (\"copies\", one per read)\n"
            "and the documents and lines of the merged image it\ntouches; never replaces an existing file",
            Completion::Files}}}},
        "Exit status: 0 when no block is in doubt, 1 when some are (the image is\n"
        "written all the same) or a file could not be read or written, 2 for usage\n"
        "errors.\n",
        Completion::Images};
    return spec;
}

class MergeCommand final : public Command {
public:
    const CommandSpec& Spec() const override { return MergeSpec(); }
    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        std::optional<std::filesystem::path> output, report;
        std::vector<std::filesystem::path> logs, reads;
        try {
            const ParsedArgs parsed = ParseArgs(args, Spec().groups);
            for (const auto& o : parsed.options) {
                if (o.name == "--out") output = ArgPath(*o.value);
                if (o.name == "--log") logs.push_back(ArgPath(*o.value));
                if (o.name == "--report") report = ArgPath(*o.value);
            }
            for (const auto& in : parsed.inputs) reads.push_back(ArgPath(in));
            if (!output) throw UsageError("no merged image given (-o OUT.img)");
            if (reads.size() < 2) throw UsageError("give two reads or more");
            if (!logs.empty() && logs.size() != reads.size())
                throw UsageError("give one --log per read (" + std::to_string(reads.size()) + "), or none");
        } catch (const UsageError& e) {
            return UsageFailure(err, Spec(), e.what());
        }
        ReadsMergeRequest request;
        for (std::size_t i = 0; i < reads.size(); ++i)
            request.reads.push_back({reads[i], logs.empty() ? std::nullopt : std::optional(logs[i]), {}});
        request.image = *output;
        if (report) request.report = *report;
        const ReadsMergeOutcome merged = MergeReadFiles(request);
        if (!merged.ok) {
            Complain(err, "merge", Printable(Utf8ToU16(merged.error)));
            return kExitFailed;
        }
        for (const std::string& line : merged.lines) out << Printable(Utf8ToU16(line)) << "\n";
        return merged.anyDoubt ? kExitFailed : kExitOk;
    }
};

}  // namespace

std::unique_ptr<Command> MakeMergeCommand() { return std::make_unique<MergeCommand>(); }

}  // namespace wp1::cli
