// Directory listing and chain walk over arbitrary image bytes: the directory
// record takes the input's first 3328 bytes (a short input leaves the rest 0,
// as a short read does), then every listed slot's chain is walked.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "image/DiskImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wp1::TDirectory dir;
    std::copy_n(data, std::min(size, wp1::kDirectorySize), dir.bytes.begin());
    for (const auto& row : wp1::ListDirectory(dir)) {
        if (!row.slot) continue;
        const wp1::Chain chain = wp1::ChainWalk(dir, *row.slot);
        // A chain never holds a block twice and never more than the map has.
        if (chain.blocks.size() > wp1::kChainLimit - 1) std::abort();
        for (std::uint16_t b : chain.blocks)
            if (b == 0 || b >= wp1::kChainLimit) std::abort();
    }
    for (std::size_t slot = 0; slot < wp1::kSlotCount; ++slot) (void)wp1::ChainWalk(dir, slot);
    return 0;
}
