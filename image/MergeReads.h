// Several reads of one failing disk merged block by block into one image.
//
// A read has a block when its image holds the whole block and its log (when
// there is one) does not mark the block's sector bad or missing. For each
// block:
//   - the reads that have it all hold the same bytes: taken;
//   - they differ: the bytes that most of them hold;
//   - a tie: the bytes of the read whose log marks the sector good (when only
//     the reads of one value have such a log);
//   - otherwise the block stays in doubt: the first read's bytes of the tie
//     are taken, or, when no read has the block, the bytes of the first read
//     whose image holds any of it (zeros when none does).
// A read that lacks a block thus never outvotes one that has it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/SectorFacts.h"
#include "image/DiskImage.h"

namespace wp1 {

struct MergeRead {
    std::span<const std::uint8_t> bytes;
    std::optional<SectorFacts> log;  // none: no log for this read
};

enum class MergeDecision : std::uint8_t {
    Unanimous,  // every read has the block, all alike
    Filled,     // the reads that have it agree; others lack it
    Vote,       // the reads differ; most of them hold the bytes taken
    Log,        // a tie broken by the logs
    Doubt,      // a tie the logs do not break, or no read has the block
};

// "unanimous", "filled", "vote", "log", "doubt".
const char* MergeDecisionName(MergeDecision d);

struct MergedBlock {
    std::uint32_t block = 0;            // from 1
    MergeDecision decision = MergeDecision::Unanimous;
    std::vector<std::size_t> taken;     // the reads (by index) that hold the bytes taken
    std::vector<std::size_t> lacking;   // the reads that lack the block
    std::size_t values = 0;             // how many different values the reads that have it hold
};

struct MergeResult {
    std::vector<std::uint8_t> bytes;   // as long as the longest read
    std::vector<MergedBlock> decided;  // every block not unanimous, in block order

    bool AnyDoubt() const;
};

MergeResult MergeReads(std::span<const MergeRead> reads, const DiskGeometry& geometry = kWp1Geometry);

}  // namespace wp1
