#include "convert/DocumentConversion.h"

namespace wp1 {

DocumentConversion ConvertDocument(const Document& document, const ConversionOptions& options, bool withPreview) {
    const OptionsHost host(options);
    WP1convert converter(host);
    converter.State.TabStops = document.tabStops;

    DocumentConversion out;
    const TDocHeader& header = document.header;
    out.text = converter.ConvertText(document.textStream);
    out.headerLine = converter.ConvertText(header.HeaderPrefix());
    AppendRtfBody(out.headerLine, converter.ConvertText(header.HeaderText()));
    out.footerLine = converter.ConvertText(header.FooterPrefix());
    AppendRtfBody(out.footerLine, converter.ConvertText(header.FooterText()));
    if (withPreview) out.preview = converter.ConvertText(document.textStream);

    out.lineKinds = std::move(converter.lineKinds);
    out.lineNumbers = std::move(converter.lineNumbers);
    out.lineKindWidth = converter.lineKindWidth;
    out.statusLine = std::move(converter.statusLine);
    out.skips = std::move(converter.skips);
    out.state = converter.State;
    // The pitch of the header, taken after the conversion; a width code of 0
    // stands for 24 (10 per inch).
    out.state.Cpi = header.WidthCode() == 0 ? 10 : WidthToCpi(header.WidthCode());
    return out;
}

}  // namespace wp1
