#include "convert/DocumentConversion.h"

#include <algorithm>

namespace wp1 {

DocumentConversion ConvertDocument(const Document& document, const ConversionOptions& options, bool withPreview) {
    const OptionsHost host(options);
    WP1convert converter(host);
    converter.State.TabStops = document.tabStops;

    DocumentConversion out;
    const TDocHeader& header = document.header;
    out.text = converter.ConvertText(document.textStream);
    out.textLines = converter.lineStarts.size();
    out.headerLine = converter.ConvertText(header.HeaderPrefix());
    AppendRtfBody(out.headerLine, converter.ConvertText(header.HeaderText()));
    out.footerLine = converter.ConvertText(header.FooterPrefix());
    AppendRtfBody(out.footerLine, converter.ConvertText(header.FooterText()));
    if (withPreview) out.preview = converter.ConvertText(document.textStream);

    out.lineKinds = std::move(converter.lineKinds);
    out.lineNumbers = std::move(converter.lineNumbers);
    out.lineStarts.assign(converter.lineStarts.begin(),
                          converter.lineStarts.begin() + static_cast<std::ptrdiff_t>(out.textLines));
    out.lineKindWidth = converter.lineKindWidth;
    out.statusLine = std::move(converter.statusLine);
    out.skips = std::move(converter.skips);
    out.state = converter.State;
    // The pitch of the header, taken after the conversion; a width code of 0
    // stands for 24 (10 per inch).
    out.state.Cpi = header.WidthCode() == 0 ? 10 : WidthToCpi(header.WidthCode());
    return out;
}

std::optional<LineRange> LinesOfStreamRange(const DocumentConversion& conversion, std::size_t begin,
                                            std::size_t end) {
    const std::vector<std::size_t>& starts = conversion.lineStarts;
    if (starts.empty()) return std::nullopt;
    // The line that holds offset o: the last one that starts at or before it.
    const auto lineOf = [&](std::size_t o) -> std::size_t {
        const auto after = std::upper_bound(starts.begin(), starts.end(), o);
        return after == starts.begin() ? 1 : static_cast<std::size_t>(after - starts.begin());
    };
    const std::size_t last = end > begin ? end - 1 : begin;
    return LineRange{lineOf(begin), lineOf(last)};
}

}  // namespace wp1
