// A document converted: its typed page, from which every front end shows and
// every writer saves, and, for a front end that shows it, the screen loaded
// from that page. Made fresh for each document from its bytes and the options
// alone.
#pragma once

#include "convert/DocumentConversion.h"
#include "image/DocHeader.h"
#include "image/Document.h"
#include "view/ScreenModel.h"

namespace wp1 {

struct ConvertedDocument {
    Document document;              // header record and text stream
    DocumentConversion conversion;  // the typed page, RTF bodies, gutters, status line, skips
    FontNames fonts;                // the daisywheel fonts the page is set in
    ScreenModel screen;             // the screen's four controls (ConvertForScreen only)
    LayoutSummary layout;           // paper, lines, pitch, pages
};

// Converts a document and loads the screen from its typed page. withPreview
// false leaves the preview empty, at about half the work of the text.
ConvertedDocument ConvertForScreen(Document document, const ConversionOptions& options, const FontNames& fonts,
                                   bool withPreview = true);

// Converts a document for its files alone: no screen, no preview. read, for a
// document of a disk image, is how its chain was read: what the image lacks is
// placed in the page's losses.
ConvertedDocument ConvertForWriting(Document document, const ConversionOptions& options, const FontNames& fonts,
                                    const DocumentBytes* read = nullptr);

// Loads the screen's four parts from the typed page.
void ShowConversion(const DocumentConversion& conversion, ScreenModel& screen);

// Takes what the screen holds now into the typed page, so that saving writes
// the user's edits: a part whose text was edited becomes what the screen shows
// (its lines counted afresh, nothing known of the input bytes it came from);
// a part as converted stays as it is.
void TakeScreenEdits(ConvertedDocument& document);

}  // namespace wp1
