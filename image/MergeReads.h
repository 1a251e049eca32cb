// Several reads of one failing disk merged block by block into one image.
//
// A read's copy of a block is sound when its image holds the whole block and
// its log (when there is one) does not mark the block's sector conflicting,
// bad or missing. Only sound copies decide. For each block:
//   - the sound copies all hold the same bytes: taken;
//   - they differ: the bytes that most of them hold;
//   - a tie: the bytes of the read whose log tells the sector was read whole
//     (when only the reads of one value have such a log);
//   - otherwise the block stays in doubt: the first read's bytes of the tie
//     are written; when no copy is sound, the copy with the mildest mark
//     (conflicting before bad before missing, then the first read), or the
//     bytes of the first read whose image holds any of the block (zeros when
//     none does).
// A copy the log marks thus never decides a block, alone or by vote: reads
// that agree because they carry the same bad mark do not outvote a sound one.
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
    Unanimous,  // every read has a sound copy, all alike
    Filled,     // the sound copies agree; other reads lack a sound copy
    Vote,       // the sound copies differ; most of them hold the bytes taken
    Log,        // a tie broken by a log that tells the sector was read whole
    Doubt,      // a tie nothing breaks, or no sound copy at all
};

// "unanimous", "filled", "vote", "log", "doubt".
const char* MergeDecisionName(MergeDecision d);

// What became of one read's copy of a block, and why.
enum class CopyUse : std::uint8_t {
    Used,         // sound; its bytes were taken
    Outvoted,     // sound, but more sound copies hold other bytes
    Unconfirmed,  // sound and tied, but the tie went to a read whose log tells the sector was read whole
    Tied,         // sound, in a tie nothing breaks (the block is in doubt)
    Conflicting,  // set aside: the log marks the sector conflicting
    Bad,          // set aside: the log marks the sector bad
    Missing,      // set aside: the log marks the sector missing
    CutOff,       // set aside: the image ends before the block does
};

// "used", "outvoted", "unconfirmed", "tied", "conflicting", "bad",
// "missing", "cut off".
const char* CopyUseName(CopyUse u);

struct MergedBlock {
    std::uint32_t block = 0;            // from 1
    MergeDecision decision = MergeDecision::Unanimous;
    std::vector<std::size_t> taken;     // the reads (by index) whose bytes were written
    std::vector<std::size_t> lacking;   // the reads without a sound copy
    std::vector<CopyUse> copies;        // per read, in the order of the reads
    std::size_t values = 0;             // how many different values the sound copies hold
};

struct MergeResult {
    std::vector<std::uint8_t> bytes;   // as long as the longest read
    std::vector<MergedBlock> decided;  // every block not unanimous, in block order

    bool AnyDoubt() const;
};

MergeResult MergeReads(std::span<const MergeRead> reads, const DiskGeometry& geometry = kWp1Geometry);

}  // namespace wp1
