/*
 * Builds the merge report for people and as JSON, using the merged image's check to tell which
 * directory blocks, documents and lines a block touches. UseOfBlock finds each document whose
 * chain holds the block and asks it for the block's lines, and BlockUse::Text writes that as text.
 * MergeReportLines counts the decisions and adds one line per block in doubt; MergeReportJson
 * writes every decided block with its decision, the read indices taken and lacking, and the same
 * use.
 */
#include "convert/MergeReport.h"

#include <sstream>

#include "base/wbasic.h"

namespace wp1 {

std::string BlockUse::Text() const {
    std::string s;
    if (directory) s = "the directory";
    // The directory comes first, then each document with its lines when it shows any.
    for (const auto& [d, lines] : documents)
        s += (s.empty() ? "" : ", ") + U16ToUtf8(d->read.name) + (lines ? " lines " + LineRangeText(d->conversion, *lines) : "");
    return s.empty() ? "no document" : s;
}

BlockUse UseOfBlock(const ImageCheck& check, const DiskGeometry& geometry, std::uint32_t block) {
    BlockUse use;
    // Directory blocks are numbered from 1 up to the block count of the directory's size; block 0
    // is never counted as directory.
    use.directory = block >= 1 && block <= geometry.BlocksIn(geometry.directorySize);
    for (const DocumentCheck& d : check.documents)
        for (const std::uint16_t n : d.read.read.blocks)
            if (n == block) {
                use.documents.emplace_back(&d, d.LinesOf(n));
                // A document is listed once even if its chain holds the block again; LinesOf
                // already spans every place of the block.
                break;
            }
    return use;
}

std::string SectorTextOf(const DiskGeometry& geometry, std::uint32_t block) {
    // The cast to 16 bits happens only after the range check.
    return block >= 1 && block <= 0xFFFF ? geometry.SectorOf(static_cast<std::uint16_t>(block)).Text() : "-";
}

std::vector<std::string> MergeReportLines(const MergeResult& merged, std::size_t reads, const std::string& outName,
                                          const ImageCheck& check, const DiskGeometry& geometry) {
    std::size_t counts[5] = {};
    // One counter per decision, indexed by its integer value.
    for (const MergedBlock& b : merged.decided) ++counts[static_cast<int>(b.decision)];
    const auto count = [&](MergeDecision d) { return std::to_string(counts[static_cast<int>(d)]); };
    std::vector<std::string> lines;
    // The block count comes from the merged image's size, not from the number of decided blocks.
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

namespace {

std::string JsonIndices(const std::vector<std::size_t>& v) {
    std::string s = "[";
    // {0, 2} gives "[0, 2]"; an empty list gives "[]".
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
    return s + "]";
}

}  // namespace

std::string MergeReportJson(const std::vector<MergeReportRead>& reads, const std::string& outName,
                            const MergeResult& merged, const ImageCheck& check, const DiskGeometry& g) {
    std::ostringstream s;
    s << "{\"out\": " << JsonString(Utf8ToU16(outName)) << ", \"reads\": [";
    for (std::size_t i = 0; i < reads.size(); ++i)
        s << (i ? ", " : "") << "{\"image\": " << JsonString(Utf8ToU16(reads[i].image))
          << ", \"log\": " << (reads[i].log ? JsonString(Utf8ToU16(*reads[i].log)) : "null")
          << ", \"sector_facts\": " << (reads[i].sectorFacts ? "true" : "false") << ", \"bytes\": " << reads[i].bytes
          << "}";
    s << "], \"blocks\": [";
    for (std::size_t i = 0; i < merged.decided.size(); ++i) {
        const MergedBlock& b = merged.decided[i];
        const BlockUse use = UseOfBlock(check, g, b.block);
        s << (i ? ", " : "") << "{\"block\": " << b.block << ", \"sector\": \"" << SectorTextOf(g, b.block)
          << "\", \"decision\": \"" << MergeDecisionName(b.decision) << "\", \"taken\": " << JsonIndices(b.taken)
          << ", \"lacking\": " << JsonIndices(b.lacking) << ", \"values\": " << b.values
          << ", \"directory\": " << (use.directory ? "true" : "false") << ", \"documents\": [";
        for (std::size_t k = 0; k < use.documents.size(); ++k) {
            const auto& [d, lines] = use.documents[k];
            s << (k ? ", " : "") << "{\"slot\": " << d->read.slot << ", \"name\": " << JsonString(d->read.name)
              << ", \"lines\": "
              << (lines ? "[" + std::to_string(lines->first) + ", " + std::to_string(lines->last) + "]" : "null")
              << "}";
        }
        s << "]}";
    }
    std::size_t doubt = 0;
    // Each block in doubt adds 1 through the bool's conversion.
    for (const MergedBlock& b : merged.decided) doubt += b.decision == MergeDecision::Doubt;
    s << "], \"in_doubt\": " << doubt << "}\n";
    return s.str();
}

}  // namespace wp1
