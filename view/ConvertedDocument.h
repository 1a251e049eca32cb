// A document converted and laid out for the screen: what every front end
// shows and every writer saves. Made fresh for each document from its bytes
// and the options alone.
#pragma once

#include "convert/DocumentConversion.h"
#include "image/DocHeader.h"
#include "image/Document.h"
#include "view/ScreenModel.h"

namespace wp1 {

struct ConvertedDocument {
    Document document;              // header record and text stream
    DocumentConversion conversion;  // RTF bodies, gutters, status line, skips
    ScreenModel screen;             // the document model of text, header, footer, preview
    LayoutSummary layout;           // paper, lines, pitch, pages
};

// withPreview false leaves the preview empty: for callers that save the
// document and never show the paper look (the writers read the text, header
// and footer lines only), at about half the work of the text.
ConvertedDocument ConvertForScreen(Document document, const ConversionOptions& options, const FontNames& fonts,
                                   bool withPreview = true);

// Loads the screen's four parts from a conversion.
void ShowConversion(const DocumentConversion& conversion, ScreenModel& screen);

}  // namespace wp1
