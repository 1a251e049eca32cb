#include "convert/MergeReport.h"

#include <algorithm>
#include <sstream>

#include "base/wbasic.h"

namespace wp1 {

std::string BlockUse::Text() const {
    std::string s;
    if (directory) s = "the directory";
    for (const auto& [d, lines] : documents)
        s += (s.empty() ? "" : ", ") + U16ToUtf8(d->read.name) + (lines ? " " + LinesText(d->conversion, *lines) : "");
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

std::string CopiesText(const MergedBlock& block) {
    // The reads of each use together, the uses in the order their first read comes.
    std::vector<std::pair<CopyUse, std::vector<std::size_t>>> uses;
    for (std::size_t i = 0; i < block.copies.size(); ++i) {
        auto it = std::find_if(uses.begin(), uses.end(), [&](const auto& u) { return u.first == block.copies[i]; });
        if (it == uses.end()) it = uses.insert(uses.end(), {block.copies[i], {}});
        it->second.push_back(i + 1);
    }
    std::string s;
    for (const auto& [use, reads] : uses) {
        s += (s.empty() ? "" : ", ") + std::string(reads.size() == 1 ? "read " : "reads ");
        for (std::size_t k = 0; k < reads.size(); ++k)
            s += (k == 0 ? "" : k + 1 == reads.size() ? " and " : ", ") + std::to_string(reads[k]);
        s += std::string(" ") + CopyUseName(use);
    }
    return s;
}

namespace {

const char* DecisionWords(MergeDecision d) {
    switch (d) {
    case MergeDecision::Unanimous: return "read alike";
    case MergeDecision::Filled: return "filled";
    case MergeDecision::Vote: return "by vote";
    case MergeDecision::Log: return "by log";
    case MergeDecision::Doubt: return "in doubt";
    }
    return "in doubt";
}

bool DecidedAlike(const MergedBlock& a, const MergedBlock& b) {
    return a.decision == b.decision && a.copies == b.copies && a.taken == b.taken;
}

}  // namespace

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
    const std::vector<MergedBlock>& d = merged.decided;
    for (std::size_t i = 0; i < d.size();) {
        const MergedBlock& b = d[i];
        if (b.decision == MergeDecision::Doubt) {
            std::string line = "  block " + std::to_string(b.block) + " (sector " + SectorTextOf(geometry, b.block) +
                               ") in doubt: " + UseOfBlock(check, geometry, b.block).Text() + "; " + CopiesText(b);
            line += b.taken.empty() ? "; zeros written" : "; written from read " + std::to_string(b.taken.front() + 1);
            lines.push_back(line);
            ++i;
            continue;
        }
        // Neighbouring blocks decided alike, told together.
        std::size_t end = i + 1;
        while (end < d.size() && d[end].block == d[end - 1].block + 1 && DecidedAlike(d[end], b)) ++end;
        const MergedBlock& last = d[end - 1];
        const std::string blocks = end - i == 1 ? "block " + std::to_string(b.block) + " (sector " +
                                                      SectorTextOf(geometry, b.block) + ")"
                                                : "blocks " + std::to_string(b.block) + "-" + std::to_string(last.block) +
                                                      " (sectors " + SectorTextOf(geometry, b.block) + " to " +
                                                      SectorTextOf(geometry, last.block) + ")";
        lines.push_back("  " + blocks + " " + DecisionWords(b.decision) + ": " + CopiesText(b));
        i = end;
    }
    return lines;
}

namespace {

std::string JsonIndices(const std::vector<std::size_t>& v) {
    std::string s = "[";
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
          << ", \"lacking\": " << JsonIndices(b.lacking) << ", \"values\": " << b.values << ", \"copies\": [";
        for (std::size_t k = 0; k < b.copies.size(); ++k) s << (k ? ", " : "") << "\"" << CopyUseName(b.copies[k]) << "\"";
        s << "]"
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
    for (const MergedBlock& b : merged.decided) doubt += b.decision == MergeDecision::Doubt;
    s << "], \"in_doubt\": " << doubt << "}\n";
    return s.str();
}

DiskMerge MergeDisk(std::span<const MergeRead> reads, const std::vector<MergeReportRead>& named,
                    const std::string& outName, const DiskGeometry& geometry) {
    DiskMerge m;
    m.merged = MergeReads(reads, geometry);
    m.check = CheckImage(DiskImage(m.merged.bytes, geometry), SectorFacts{});
    m.lines = MergeReportLines(m.merged, reads.size(), outName, m.check, geometry);
    m.json = MergeReportJson(named, outName, m.merged, m.check, geometry);
    return m;
}

}  // namespace wp1
