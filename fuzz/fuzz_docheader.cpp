// A document file of arbitrary bytes through the show steps: header record
// (a short input leaves the rest 0, as a short read does), layout panel, tab
// area, text stream up to the end mark, the four conversions and the layout
// summary.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "convert/WP1convert.h"
#include "image/DocHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    wp1::TDocHeader header;
    std::copy_n(data, std::min(size, wp1::kHeaderSize), header.bytes.begin());

    static const wp1::ConversionOptions options;
    static const wp1::OptionsHost host(options);
    wp1::WP1convert converter(host);

    wp1::LayoutPanel panel;
    wp1::ShowHeader(header, panel);
    converter.ClearGutters();
    std::vector<std::uint8_t> buffer = wp1::ParseTabArea(header, converter.State.TabStops);
    wp1::AppendTextStream(file, buffer);
    if (buffer.empty()) std::abort();  // an empty stream always gets its 0 byte

    (void)converter.ConvertText(buffer);
    (void)(converter.ConvertText(header.HeaderPrefix()) + converter.ConvertText(header.HeaderText()));
    (void)(converter.ConvertText(header.FooterPrefix()) + converter.ConvertText(header.FooterText()));
    (void)converter.ConvertText(buffer);
    const auto summary = wp1::MakeLayoutSummary(header, converter.lineKinds.size(), wp1::WidthToCpi(header.WidthCode()));
    if (summary.linesPerPage > 255) std::abort();
    return 0;
}
