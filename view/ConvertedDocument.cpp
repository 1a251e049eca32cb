/*
 * Converts a document into a typed page, with its fonts and a layout summary kept alongside. Both
 * public entry points share one private Convert step. ConvertForScreen also builds the preview and
 * loads all four screen parts from the page, while ConvertForWriting skips both and may pass how
 * the image's chain was read. TakeScreenEdits runs the other way: it copies edited screen parts
 * back into the page and renumbers its pages. It therefore reads a screen that only
 * ConvertForScreen loads.
 */
#include "view/ConvertedDocument.h"

namespace wp1 {

void ShowConversion(const DocumentConversion& conversion, ScreenModel& screen) {
    screen.Load(ScreenPart::Text, conversion.page.text);
    screen.Load(ScreenPart::HeaderLine, conversion.page.header);
    screen.Load(ScreenPart::FooterLine, conversion.page.footer);
    screen.Load(ScreenPart::Preview, conversion.page.preview);
}

namespace {

ConvertedDocument Convert(Document document, const ConversionOptions& options, const FontNames& fonts,
                          bool withPreview, const DocumentBytes* read = nullptr) {
    ConvertedDocument out;
    out.conversion = ConvertDocument(document, options, withPreview, read);
    out.fonts = fonts;
    // The screen's fonts must be set before ShowConversion, since each Load frames its part with
    // them.
    out.screen.fonts = fonts;
    // Runs before the width code is rewritten, so the summary sees the header's raw code, 0
    // included.
    out.layout = MakeLayoutSummary(document.header, out.conversion.page.text.lines.size(), out.conversion.state.Cpi);
    // A width code of 0 stands for 24; the record says so from here on.
    if (document.header.WidthCode() == 0) document.header.SetWidthCode(24);
    out.document = std::move(document);
    return out;
}

// The part as the screen holds it, when its text differs from the part's.
void TakePart(const RichDocument& shown, TypedPart& part) {
    // An unedited part keeps its converted lines and all it knew of the input.
    if (shown.paragraphs == part.paragraphs) return;
    // Reset first, so nothing from the conversion survives beside the screen's paragraphs.
    part = TypedPart{};
    part.paragraphs = shown.paragraphs;
    part.lines = SplitIntoLines(part.paragraphs);
}

}  // namespace

ConvertedDocument ConvertForScreen(Document document, const ConversionOptions& options, const FontNames& fonts,
                                   bool withPreview) {
    ConvertedDocument out = Convert(std::move(document), options, fonts, withPreview);
    ShowConversion(out.conversion, out.screen);
    return out;
}

ConvertedDocument ConvertForWriting(Document document, const ConversionOptions& options, const FontNames& fonts,
                                    const DocumentBytes* read) {
    return Convert(std::move(document), options, fonts, false, read);
}

void TakeScreenEdits(ConvertedDocument& document) {
    TypedPage& page = document.conversion.page;
    const ScreenModel& screen = document.screen;
    TakePart(screen.Document(ScreenPart::Text), page.text);
    TakePart(screen.Document(ScreenPart::HeaderLine), page.header);
    TakePart(screen.Document(ScreenPart::FooterLine), page.footer);
    // Page numbers are counted again from the text, whose line count may have changed with the
    // edits.
    page.pages = NumberTextLines(page.text, document.conversion.lineKinds, document.document.header.TextLines());
}

}  // namespace wp1
