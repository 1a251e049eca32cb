#include "image/MergeReads.h"

#include <algorithm>

namespace wp1 {

const char* MergeDecisionName(MergeDecision d) {
    switch (d) {
    case MergeDecision::Unanimous: return "unanimous";
    case MergeDecision::Filled: return "filled";
    case MergeDecision::Vote: return "vote";
    case MergeDecision::Log: return "log";
    case MergeDecision::Doubt: return "doubt";
    }
    return "doubt";
}

bool MergeResult::AnyDoubt() const {
    return std::any_of(decided.begin(), decided.end(),
                       [](const MergedBlock& b) { return b.decision == MergeDecision::Doubt; });
}

namespace {

// The reads that hold one value of a block.
struct Group {
    std::span<const std::uint8_t> value;
    std::vector<std::size_t> reads;
    bool loggedGood = false;  // one of them has a log that marks the sector good
};

bool Failed(SectorState s) { return s == SectorState::Bad || s == SectorState::Missing; }

}  // namespace

MergeResult MergeReads(std::span<const MergeRead> reads, const DiskGeometry& geometry) {
    MergeResult result;
    std::size_t size = 0;
    for (const MergeRead& r : reads) size = std::max(size, r.bytes.size());
    result.bytes.assign(size, 0);
    const std::size_t blockSize = geometry.blockSize;

    for (std::size_t from = 0, index = 0; from < size; from += blockSize, ++index) {
        const std::size_t length = std::min(blockSize, size - from);
        // Block numbers past 65535 lie beyond any sector a log can name here.
        const auto number = static_cast<std::uint32_t>(index + 1);
        const std::optional<SectorAddress> sector =
            number <= 0xFFFF ? std::optional(geometry.SectorOf(static_cast<std::uint16_t>(number))) : std::nullopt;

        MergedBlock block;
        block.block = number;
        std::vector<Group> groups;
        for (std::size_t i = 0; i < reads.size(); ++i) {
            const MergeRead& r = reads[i];
            const SectorState state = r.log && sector ? r.log->StateOf(*sector) : SectorState::Good;
            if (r.bytes.size() < from + length || Failed(state)) {
                block.lacking.push_back(i);
                continue;
            }
            const auto value = r.bytes.subspan(from, length);
            auto g = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group& x) { return std::equal(x.value.begin(), x.value.end(), value.begin()); });
            if (g == groups.end()) g = groups.insert(groups.end(), Group{value, {}, false});
            g->reads.push_back(i);
            if (r.log && r.log->readerLog && state == SectorState::Good) g->loggedGood = true;
        }
        block.values = groups.size();

        std::span<const std::uint8_t> taken;
        if (groups.empty()) {
            block.decision = MergeDecision::Doubt;
            // What there is of the block, though every read lacks it.
            for (std::size_t i = 0; i < reads.size() && taken.empty(); ++i)
                if (reads[i].bytes.size() > from) {
                    taken = reads[i].bytes.subspan(from, std::min(length, reads[i].bytes.size() - from));
                    block.taken = {i};
                }
        } else {
            std::stable_sort(groups.begin(), groups.end(),
                             [](const Group& a, const Group& b) { return a.reads.size() > b.reads.size(); });
            const std::size_t most = groups.front().reads.size();
            const auto tied = static_cast<std::size_t>(std::count_if(
                groups.begin(), groups.end(), [&](const Group& g) { return g.reads.size() == most; }));
            const Group* winner = &groups.front();
            if (groups.size() == 1) {
                block.decision = block.lacking.empty() ? MergeDecision::Unanimous : MergeDecision::Filled;
            } else if (tied == 1) {
                block.decision = MergeDecision::Vote;
            } else {
                const auto end = groups.begin() + static_cast<std::ptrdiff_t>(tied);
                const auto good = std::count_if(groups.begin(), end, [](const Group& g) { return g.loggedGood; });
                if (good == 1) {
                    winner = &*std::find_if(groups.begin(), end, [](const Group& g) { return g.loggedGood; });
                    block.decision = MergeDecision::Log;
                } else {
                    // The tie stays: the value of the first read among the tied ones.
                    winner = &*std::min_element(groups.begin(), end, [](const Group& a, const Group& b) {
                        return a.reads.front() < b.reads.front();
                    });
                    block.decision = MergeDecision::Doubt;
                }
            }
            taken = winner->value;
            block.taken = winner->reads;
        }
        std::copy(taken.begin(), taken.end(), result.bytes.begin() + static_cast<std::ptrdiff_t>(from));
        if (block.decision != MergeDecision::Unanimous) result.decided.push_back(std::move(block));
    }
    return result;
}

}  // namespace wp1
