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

ConvertedDocument ConvertForScreen(Document document, const ConversionOptions& options, const FontNames& fonts);

// Loads the screen's four parts from a conversion.
void ShowConversion(const DocumentConversion& conversion, ScreenModel& screen);

}  // namespace wp1
