// Converting one document: its text stream, header line, footer line and the
// preview, with a converter of its own, so that nothing of another document
// reaches this one. Within the document the converter's state carries from
// the text to the header line, the footer line and the preview, in that order.
//
// The conversion yields the typed page (convert/TypedPage.h), from which every
// output, count and range is derived, and the RTF bodies it wrote on the way.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "convert/TypedPage.h"
#include "convert/WP1convert.h"
#include "image/Document.h"

namespace wp1 {

struct DocumentConversion {
    TypedPage page;  // what the WP-1 typed

    // RTF bodies.
    std::u16string text;        // the whole text stream
    std::u16string headerLine;  // header prefix and header text
    std::u16string footerLine;  // footer prefix and footer text
    std::u16string preview;     // the text stream again, for the paper look

    // The screen's gutters for the text: line kinds ("%.2d %s") and line
    // numbers (every fifth line, ":" otherwise), and the width of the
    // line-kind gutter. The header line, footer line and preview make gutter
    // lines too; those are not kept.
    std::vector<std::u16string> lineKinds;
    std::vector<std::u16string> lineNumbers;
    int lineKindWidth = 81;
    // Where the gutter lines of the text begin in the text stream: see
    // WP1convert::lineStarts.
    std::vector<std::size_t> lineStarts;
    std::size_t textLines = 0;  // gutter lines of the text

    std::u16string statusLine;  // "  TLG.:10   Z.ABSTAND:1.0   KB:I"
    SkipList skips;             // the corrupt-text runs met, three lines each

    // The state after the conversion, with the pitch the header gives.
    ConverterState state;
};

// withPreview false leaves the preview empty (and the state is the one after
// the footer line): for callers that read the text and never show the paper
// look, at half the work of a long text. read, for a document of a disk
// image, is how its chain was read: the blocks the image lacks are placed in
// the page's losses.
DocumentConversion ConvertDocument(const Document& document, const ConversionOptions& options,
                                   bool withPreview = true, const DocumentBytes* read = nullptr);

// What was lost of a document before its conversion, in the order of its
// text stream: blocks past the image's end, a block the image cuts, a chain
// that turns back, a text without its end mark. Lines are placed by
// PlaceLosses.
std::vector<Loss> ReadLosses(const Document& document, const DocumentBytes* read);
void PlaceLosses(const TypedPart& text, std::vector<Loss>& losses);

// The page and number of each line of the text, from the gutter's lines
// (gutter line i stands beside screen line i: its number is the line's, and
// its page-break line "00 ------" begins the next page; lines past the gutter
// go on counting) and the header's lines of text per page (a page that holds
// that many lines ends; 0: no limit). Gives the number of pages.
unsigned NumberTextLines(TypedPart& text, const std::vector<std::u16string>& lineKinds, unsigned linesPerPage);

// The lines of the text (counted from 1) that show the text stream's bytes
// [begin, end): see LinesOfStream.
struct LineRange {
    std::size_t first = 0, last = 0;
};
std::optional<LineRange> LinesOfStreamRange(const DocumentConversion& conversion, std::size_t begin, std::size_t end);

}  // namespace wp1
