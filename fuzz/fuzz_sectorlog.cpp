// The sector-level reading of the flux reader's log over arbitrary text: it
// never fails, what it marks is a real sector in a state worse than good, and
// a sector it calls good is marked nowhere.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "capture/SectorLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const wp1::SectorFacts facts = wp1::ReadSectorFacts(text);
    for (const auto& [sector, state] : facts.marked)
        if (!wp1::IsMarked(state) || sector.track < 0 || sector.sector < 0) std::abort();
    for (const wp1::SectorAddress& sector : facts.good)
        if (facts.marked.count(sector) || sector.track < 0 || sector.sector < 0) std::abort();
    if ((!facts.marked.empty() || !facts.good.empty()) && !facts.readerLog) std::abort();
    return 0;
}
