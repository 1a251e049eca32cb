// Converting one document: its text stream, header line, footer line and the
// preview, with a converter of its own, so that nothing of another document
// reaches this one. Within the document the converter's state carries from
// the text to the header line, the footer line and the preview, in that order.
#pragma once

#include <string>
#include <vector>

#include "convert/WP1convert.h"
#include "image/Document.h"

namespace wp1 {

struct DocumentConversion {
    // RTF bodies.
    std::u16string text;        // the whole text stream
    std::u16string headerLine;  // header prefix and header text
    std::u16string footerLine;  // footer prefix and footer text
    std::u16string preview;     // the text stream again, for the paper look

    // The screen's gutters: line kinds ("%.2d %s") and line numbers (every
    // fifth line, ":" otherwise), and the width of the line-kind gutter.
    std::vector<std::u16string> lineKinds;
    std::vector<std::u16string> lineNumbers;
    int lineKindWidth = 81;

    std::u16string statusLine;  // "  TLG.:10   Z.ABSTAND:1.0   KB:I"
    SkipList skips;             // the corrupt-text runs met, three lines each

    // The state after the conversion, with the pitch the header gives.
    ConverterState state;
};

// withPreview false leaves the preview empty (and the state is the one after
// the footer line): for callers that read the text and never show the paper
// look, at half the work of a long text.
DocumentConversion ConvertDocument(const Document& document, const ConversionOptions& options,
                                   bool withPreview = true);

}  // namespace wp1
