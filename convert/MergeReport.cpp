#include "convert/MergeReport.h"

#include "base/wbasic.h"

namespace wp1 {

std::string BlockUse::Text() const {
    std::string s;
    if (directory) s = "the directory";
    for (const auto& [d, lines] : documents)
        s += (s.empty() ? "" : ", ") + U16ToUtf8(d->read.name) + (lines ? " lines " + LineRangeText(*lines) : "");
    return s.empty() ? "no document" : s;
}

BlockUse UseOfBlock(const ImageCheck& check, const DiskGeometry& geometry, std::uint32_t block) {
    BlockUse use;
    use.directory = block >= 1 && block <= geometry.BlocksIn(geometry.directorySize);
    for (const DocumentCheck& d : check.documents)
        for (const std::uint16_t n : d.read.read.blocks)
            if (n == block) {
                use.documents.emplace_back(&d, d.LinesOf(n));
                break;
            }
    return use;
}

std::string SectorTextOf(const DiskGeometry& geometry, std::uint32_t block) {
    return block >= 1 && block <= 0xFFFF ? geometry.SectorOf(static_cast<std::uint16_t>(block)).Text() : "-";
}

std::vector<std::string> MergeReportLines(const MergeResult& merged, std::size_t reads, const std::string& outName,
                                          const ImageCheck& check, const DiskGeometry& geometry) {
    std::size_t counts[5] = {};
    for (const MergedBlock& b : merged.decided) ++counts[static_cast<int>(b.decision)];
    const auto count = [&](MergeDecision d) { return std::to_string(counts[static_cast<int>(d)]); };
    std::vector<std::string> lines;
    lines.push_back("merged " + std::to_string(reads) + " reads into " + outName + ": " +
                    std::to_string(geometry.BlocksIn(merged.bytes.size())) + " blocks, " + count(MergeDecision::Vote) +
                    " by vote, " + count(MergeDecision::Log) + " by log, " + count(MergeDecision::Filled) +
                    " filled from some reads, " + count(MergeDecision::Doubt) + " in doubt");
    for (const MergedBlock& b : merged.decided)
        if (b.decision == MergeDecision::Doubt)
            lines.push_back("  block " + std::to_string(b.block) + " (sector " + SectorTextOf(geometry, b.block) +
                            ") in doubt: " + UseOfBlock(check, geometry, b.block).Text());
    return lines;
}

}  // namespace wp1
