// The sector-level reading of the flux reader's log over arbitrary text: it
// never fails, and what it marks is a real sector in a state worse than good.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "capture/SectorLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const wp1::SectorFacts facts = wp1::ReadSectorFacts(text);
    for (const auto& [sector, state] : facts.marked)
        if (state == wp1::SectorState::Good || sector.track < 0 || sector.sector < 0) std::abort();
    if (!facts.marked.empty() && !facts.readerLog) std::abort();
    return 0;
}
