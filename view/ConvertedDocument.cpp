#include "view/ConvertedDocument.h"

namespace wp1 {

void ShowConversion(const DocumentConversion& conversion, ScreenModel& screen) {
    screen.UpdateRTF(ScreenPart::Text, conversion.text, false);
    screen.UpdateRTF(ScreenPart::HeaderLine, conversion.headerLine, false);
    screen.UpdateRTF(ScreenPart::FooterLine, conversion.footerLine, false);
    screen.UpdateRTF(ScreenPart::Preview, conversion.preview, true);
}

ConvertedDocument ConvertForScreen(Document document, const ConversionOptions& options, const FontNames& fonts,
                                   bool withPreview) {
    ConvertedDocument out;
    out.conversion = ConvertDocument(document, options, withPreview);
    out.screen.fonts = fonts;
    ShowConversion(out.conversion, out.screen);
    out.layout = MakeLayoutSummary(document.header, out.screen.LineCount(ScreenPart::Text), out.conversion.state.Cpi);
    // A width code of 0 stands for 24; the record says so from here on.
    if (document.header.WidthCode() == 0) document.header.SetWidthCode(24);
    out.document = std::move(document);
    return out;
}

}  // namespace wp1
