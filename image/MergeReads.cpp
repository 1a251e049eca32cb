/*
 * Merges several reads of one disk into a single byte image, deciding each block from the reads'
 * copies and their optional sector logs. MergeReads walks the output block by block at the
 * geometry's block size. For each block it sets copies aside or groups them by equal value, picks
 * the group to write, and records what became of every copy. Only blocks that are not unanimous
 * are kept in the result's decided list, which AnyDoubt scans. The two name functions turn the
 * enums into report words.
 */
#include "image/MergeReads.h"

#include <algorithm>

namespace wp1 {

const char* MergeDecisionName(MergeDecision d) {
    // Every enumerator returns inside the switch; the return after it is reached only by a value
    // outside the enum.
    switch (d) {
    case MergeDecision::Unanimous: return "unanimous";
    case MergeDecision::Filled: return "filled";
    case MergeDecision::Vote: return "vote";
    case MergeDecision::Log: return "log";
    case MergeDecision::Doubt: return "doubt";
    }
    return "doubt";
}

const char* CopyUseName(CopyUse u) {
    switch (u) {
    case CopyUse::Used: return "used";
    case CopyUse::Outvoted: return "outvoted";
    case CopyUse::Unconfirmed: return "unconfirmed";
    case CopyUse::Tied: return "tied";
    case CopyUse::Conflicting: return "conflicting";
    case CopyUse::Bad: return "bad";
    case CopyUse::Missing: return "missing";
    case CopyUse::CutOff: return "cut off";
    }
    return "cut off";
}

bool MergeResult::AnyDoubt() const {
    return std::any_of(decided.begin(), decided.end(),
                       [](const MergedBlock& b) { return b.decision == MergeDecision::Doubt; });
}

namespace {

// The sound copies of a block that hold one value.
struct Group {
    std::span<const std::uint8_t> value;
    std::vector<std::size_t> reads;
    bool loggedGood = false;  // one of them has a reader's log that tells the sector was read whole
};

// Maps a log mark to the use of a copy set aside: conflict and bad map to their own uses, and any
// other state counts as missing.
CopyUse SetAside(SectorState s) {
    switch (s) {
    case SectorState::Conflict: return CopyUse::Conflicting;
    case SectorState::Bad: return CopyUse::Bad;
    default: return CopyUse::Missing;
    }
}

// The copy written when no copy is sound: the mildest mark first, then the
// first read; none when no image holds the whole block.
std::optional<std::size_t> MildestMarked(const std::vector<CopyUse>& copies) {
    // Picks the smallest CopyUse among copies not cut off. The enum order Conflicting < Bad <
    // Missing makes a conflicting copy the mildest, and the strict < keeps the earlier read on
    // equal marks.
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (copies[i] == CopyUse::CutOff) continue;
        if (!best || copies[i] < copies[*best]) best = i;
    }
    return best;
}

}  // namespace

MergeResult MergeReads(std::span<const MergeRead> reads, const DiskGeometry& geometry) {
    MergeResult result;
    std::size_t size = 0;
    // The result is as long as the longest read; bytes that no chosen copy covers stay zero.
    for (const MergeRead& r : reads) size = std::max(size, r.bytes.size());
    result.bytes.assign(size, 0);
    const std::size_t blockSize = geometry.blockSize;

    // The last block can be short. With a block size of 256 and a longest read of 600 bytes,
    // blocks start at 0, 256 and 512, and the last is 88 bytes long.
    for (std::size_t from = 0, index = 0; from < size; from += blockSize, ++index) {
        const std::size_t length = std::min(blockSize, size - from);
        // Block numbers past 65535 lie beyond any sector a log can name here.
        const auto number = static_cast<std::uint32_t>(index + 1);
        // Blocks are numbered from 1. A number past 0xFFFF gets no sector, so no log state applies
        // there.
        const bool onSector = number <= 0xFFFF;
        const SectorAddress sector = onSector ? geometry.SectorOf(static_cast<std::uint16_t>(number)) : SectorAddress{};

        MergedBlock block;
        block.block = number;
        block.copies.assign(reads.size(), CopyUse::CutOff);
        std::vector<Group> groups;
        for (std::size_t i = 0; i < reads.size(); ++i) {
            const MergeRead& r = reads[i];
            const SectorState state = r.log && onSector ? r.log->StateOf(sector) : SectorState::Unknown;
            // A read that ends before the block does stays CutOff and lacking, even when it holds
            // part of the block.
            if (r.bytes.size() < from + length) {
                block.lacking.push_back(i);
                continue;
            }
            // Marked copies count as lacking too and never join a group, so they cannot vote.
            if (IsMarked(state)) {
                block.copies[i] = SetAside(state);
                block.lacking.push_back(i);
                continue;
            }
            const auto value = r.bytes.subspan(from, length);
            // Copies with equal bytes share a group. Groups keep the order in which their first
            // read appears.
            auto g = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group& x) { return std::equal(x.value.begin(), x.value.end(), value.begin()); });
            if (g == groups.end()) g = groups.insert(groups.end(), Group{value, {}, false});
            g->reads.push_back(i);
            // state is Good only when r.log exists, so the dereference holds. One such read with a
            // reader's log marks the whole group.
            if (state == SectorState::Good && r.log->readerLog) g->loggedGood = true;
        }
        block.values = groups.size();

        std::span<const std::uint8_t> taken;
        if (groups.empty()) {
            block.decision = MergeDecision::Doubt;
            if (const auto marked = MildestMarked(block.copies)) {
                taken = reads[*marked].bytes.subspan(from, length);
                block.taken = {*marked};
            }
            // What there is of the block, though no image holds all of it.
            for (std::size_t i = 0; i < reads.size() && taken.empty(); ++i)
                if (reads[i].bytes.size() > from) {
                    taken = reads[i].bytes.subspan(from, std::min(length, reads[i].bytes.size() - from));
                    block.taken = {i};
                }
        } else {
            // Largest groups come first. The sort is stable, so groups of equal size keep their
            // order of appearance.
            std::stable_sort(groups.begin(), groups.end(),
                             [](const Group& a, const Group& b) { return a.reads.size() > b.reads.size(); });
            // The tied groups are those at the front with the most reads. If reads 0 and 2 hold A
            // and read 1 holds B, then most is 2 and tied is 1: a Vote for A.
            const std::size_t most = groups.front().reads.size();
            const auto tied = static_cast<std::size_t>(std::count_if(
                groups.begin(), groups.end(), [&](const Group& g) { return g.reads.size() == most; }));
            const auto tiedEnd = groups.begin() + static_cast<std::ptrdiff_t>(tied);
            const Group* winner = &groups.front();
            CopyUse tiedLosers = CopyUse::Outvoted;
            // A single value decides alone: Unanimous when no read lacks a sound copy, Filled when
            // some do.
            if (groups.size() == 1) {
                block.decision = block.lacking.empty() ? MergeDecision::Unanimous : MergeDecision::Filled;
            } else if (tied == 1) {
                block.decision = MergeDecision::Vote;
            } else if (std::count_if(groups.begin(), tiedEnd, [](const Group& g) { return g.loggedGood; }) == 1) {
                winner = &*std::find_if(groups.begin(), tiedEnd, [](const Group& g) { return g.loggedGood; });
                block.decision = MergeDecision::Log;
                tiedLosers = CopyUse::Unconfirmed;
            } else {
                // The tie stays: the value of the first read among the tied ones.
                winner = &*std::min_element(groups.begin(), tiedEnd, [](const Group& a, const Group& b) {
                    return a.reads.front() < b.reads.front();
                });
                block.decision = MergeDecision::Doubt;
                tiedLosers = CopyUse::Tied;
            }
            // Winners are marked Tied when the block stays in doubt and Used otherwise. Tied
            // losers become Unconfirmed after a Log decision and Tied in doubt. Every group below
            // the tie is Outvoted.
            const CopyUse winners = block.decision == MergeDecision::Doubt ? CopyUse::Tied : CopyUse::Used;
            for (auto g = groups.begin(); g != groups.end(); ++g) {
                const CopyUse use = &*g == winner ? winners : g < tiedEnd ? tiedLosers : CopyUse::Outvoted;
                for (const std::size_t i : g->reads) block.copies[i] = use;
            }
            taken = winner->value;
            block.taken = winner->reads;
        }
        // Writes the chosen bytes at the block's offset; a partial copy fills only the block's
        // start.
        std::copy(taken.begin(), taken.end(), result.bytes.begin() + static_cast<std::ptrdiff_t>(from));
        // Unanimous blocks are not kept, so an empty decided list means every read agreed on every
        // block.
        if (block.decision != MergeDecision::Unanimous) result.decided.push_back(std::move(block));
    }
    return result;
}

}  // namespace wp1
