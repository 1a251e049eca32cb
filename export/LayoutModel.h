// What the layout writers write, worked out once from the screen, the document
// header and the fonts: the page (paper, margins, pitch, line pitch), and the
// header line, text and footer line as paragraphs of formatted spans.
//
// The paragraphs flow: the line ends the WP-1 put inside a paragraph are taken
// out the way float text takes them out, so the reader's program breaks the
// lines again at the same text width. Fill blanks around centred and
// right-aligned text give way to the alignment, and a decimal tab is a tab
// character ('\t') that reaches a decimal tab stop.
//
// Lengths are in twips (1/1440 inch). The typewriter moves six lines to the
// inch, so a line is 240 twips; a character is 1440 / cpi twips wide.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/LayoutWriters.h"
#include "view/RichText.h"

namespace wp1::layout {

inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kLineTwips = 240;

struct Paper {
    std::string_view name;  // "A4", "A5", "B5", "B4", "Letter"
    int widthTwips = 0;
    int heightTwips = 0;
    int widthTenthMm = 0;  // the paper's nominal size, for formats that take millimetres
    int heightTenthMm = 0;
    bool landscape = false;
};

// The paper for a total of lines per page as the WP-1 counts it (see
// PaperName): DIN A4 at 70 lines, DIN A5 across at 35, DIN B5 at 60, DIN B4 at
// 85, the 11-inch form at 66 (US Letter); A4 for any other count.
Paper PaperForLines(unsigned linesPerPage);

struct Page {
    Paper paper;
    int marginLeft = 0;    // paper edge to the text
    int marginRight = 0;
    int marginTop = 0;     // paper edge to the header line, or to the text when there is none
    int marginBottom = 0;
    int headerSpace = 0;   // below the header line, before the text
    int footerSpace = 0;   // above the footer line
    int cpi = 10;
    int fontHalfPoints = 24;  // 10 per inch 12 pt, 12 per inch 10 pt, 15 per inch 8 pt
    std::u16string font;      // the daisywheel font of the pitch
    int lineTwips = kLineTwips;  // the document's line pitch (single, 1.5 or double)
    int TextWidth() const { return paper.widthTwips - marginLeft - marginRight; }
};

struct SpanFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    VerticalPosition vpos = VerticalPosition::Normal;
    bool notice = false;      // a corrupt-text notice of the conversion
    bool pageNumber = false;  // the page number field; text is its start number
    bool operator==(const SpanFormat&) const = default;
};

struct Span {
    std::u16string text;  // '\t' is a decimal tab
    SpanFormat format;
};

struct TabStop {
    int twips = 0;  // from the paragraph's left indent (the left margin of its format record)
    bool decimal = false;
    auto operator<=>(const TabStop&) const = default;
};

struct Para {
    Alignment alignment = Alignment::Left;
    int indentLeft = 0;   // from the page margins
    int indentRight = 0;
    int lineTwips = kLineTwips;
    std::vector<TabStop> tabs;
    std::vector<Span> spans;
    bool pageBreakAfter = false;
    std::u16string Text() const;
};

struct Layout {
    Page page;
    std::vector<Para> header;  // empty when the page has no header line
    std::vector<Para> body;
    std::vector<Para> footer;
    int pageNumberStart = 0;     // the number of the first page, 0 when none is given
    char16_t decimalChar = u'.';  // what the decimal tabs align on
};

Layout MakeLayout(const LayoutWriterInput& input);

// One document's layout, made by the first writer that asks for it and used by
// the others. One per document: a writer of another screen gets a layout of
// its own.
class SharedLayout {
public:
    const Layout& For(const LayoutWriterInput& input);

private:
    const TypedPage* madeFor_ = nullptr;
    std::unique_ptr<Layout> layout_;
};

// The layout a writer works from: the input's shared one, or own (made here)
// when it has none.
const Layout& LayoutFor(const LayoutWriterInput& input, SharedLayout& own);

// "1.25in"-style numbers: a length in twips as inches, points or millimetres,
// with at most four decimals and no trailing zeros.
std::string Inches(int twips);
std::string Points(int twips);
std::string Number(long long value, int decimals, int scale);  // value / scale

}  // namespace wp1::layout
