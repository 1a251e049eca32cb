// Merging reads of random length: the input's first byte gives the number of
// reads (1 to 4), the next bytes their lengths in blocks (and a few bytes
// more), the rest is shared out as their bytes, a read cycling over it. Each
// read may get a log marking some sectors. Checked: the merged image is as
// long as the longest read; a block every read holds alike, and no log
// marks, comes out unchanged; a copy a log marks decides no block; the damage
// check of the merged image runs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "convert/DiskCheck.h"
#include "image/MergeReads.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    const std::size_t count = 1 + data[0] % 4;
    const std::uint8_t* pool = data + 1 + 2 * count;
    if (size <= 1 + 2 * count) return 0;
    const std::size_t poolSize = size - 1 - 2 * count;
    std::vector<std::vector<std::uint8_t>> images(count);
    std::vector<wp1::MergeRead> reads;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t lengthCode = data[1 + 2 * i], logCode = data[2 + 2 * i];
        const std::size_t length = (lengthCode % 48) * 256 + (lengthCode >> 6) * 37;
        images[i].resize(length);
        // Reads differ a little: each one starts elsewhere in the pool.
        for (std::size_t k = 0; k < length; ++k) images[i][k] = pool[(k + (k / 256 % (i + 1)) * i) % poolSize];
        std::optional<wp1::SectorFacts> log;
        if (logCode & 1) {
            log.emplace();
            log->readerLog = (logCode & 2) != 0;
            log->Mark({0, logCode % 12}, static_cast<wp1::SectorState>(1 + (logCode >> 2) % 3));
            log->Mark({1 + (logCode >> 4), (logCode >> 2) % 12}, wp1::SectorState::Conflict);
        }
        reads.push_back({images[i], log});
    }
    const wp1::MergeResult merged = wp1::MergeReads(reads);
    std::size_t longest = 0;
    for (const auto& img : images) longest = std::max(longest, img.size());
    if (merged.bytes.size() != longest) std::abort();
    for (const wp1::MergedBlock& b : merged.decided) {
        if (b.decision == wp1::MergeDecision::Unanimous || b.block == 0 || b.copies.size() != count) std::abort();
        // A copy the log marks is written only for a block in doubt.
        for (const std::size_t i : b.taken) {
            const wp1::CopyUse u = b.copies.at(i);
            const bool marked = u == wp1::CopyUse::Conflicting || u == wp1::CopyUse::Bad || u == wp1::CopyUse::Missing;
            if (marked && b.decision != wp1::MergeDecision::Doubt) std::abort();
        }
    }
    for (std::size_t from = 0, block = 1; from + 256 <= longest; from += 256, ++block) {
        const bool reported = std::any_of(merged.decided.begin(), merged.decided.end(),
                                          [&](const wp1::MergedBlock& b) { return b.block == block; });
        if (reported) continue;
        // Not reported: every read held it alike, so it must be the first read's.
        if (!std::equal(merged.bytes.begin() + static_cast<std::ptrdiff_t>(from),
                        merged.bytes.begin() + static_cast<std::ptrdiff_t>(from + 256),
                        images[0].begin() + static_cast<std::ptrdiff_t>(from)))
            std::abort();
    }
    if (merged.bytes.size() <= 64 * 256) {
        const wp1::DiskImage image(merged.bytes);
        (void)wp1::CheckImage(image, reads.front().log.value_or(wp1::SectorFacts{}));
    }
    return 0;
}
