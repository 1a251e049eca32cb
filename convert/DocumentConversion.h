// Converting one document: its text stream, header line, footer line and the
// preview, with a converter of its own, so that nothing of another document
// reaches this one. Within the document the converter's state carries from
// the text to the header line, the footer line and the preview, in that order.
#pragma once

#include <optional>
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
    // Where the gutter lines of the text (the first textLines of the gutters;
    // the header line, footer line and preview add theirs after them) begin in
    // the text stream: see WP1convert::lineStarts.
    std::vector<std::size_t> lineStarts;
    std::size_t textLines = 0;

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

// The gutter lines of the text (counted from 1, as the screen counts its
// lines) that show the text stream's bytes [begin, end); an empty range names
// the line at begin. The text before the first line's code belongs to line 1.
// Nothing when the text has no lines.
struct LineRange {
    std::size_t first = 0, last = 0;
};
std::optional<LineRange> LinesOfStreamRange(const DocumentConversion& conversion, std::size_t begin, std::size_t end);

}  // namespace wp1
