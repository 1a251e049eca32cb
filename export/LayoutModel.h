// What the page-keeping writers write, worked out once from the typed page,
// the document header and where the document came from: the paper (size,
// margins, the pitch's font and size, line pitch, lines of text per page), and
// the header line, text and footer line as the WP-1 typed them.
//
// Every typed line stays a line: a soft line end inside a paragraph becomes a
// line break, blanks stay blanks, and each character keeps its column (the
// font is monospaced at exactly the pitch, so column n begins n characters
// right of the paragraph's left edge). A centred or right-aligned line whose
// fill was taken out gets its column back from the alignment. Trailing blanks
// go, and a paragraph with a line longer than the margins allow is given room
// to the right, so that no reader breaks a typed line again.
//
// The text is cut into paper pages where the typed page starts one (a typed
// page break, or a page full of the header's lines of text) and wherever a
// page has no room for the next line; a damage marker, a line of its own,
// stands where text was lost before the conversion.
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

// The family every page-keeping format names: its advance is 0.6 em in every
// face that carries the name or stands in for it (Liberation Mono, Cousine,
// Nimbus Mono), so a size of 1/cpi inch / 0.6 gives the pitch exactly.
inline constexpr std::u16string_view kFontFamily = u"Courier New";

struct Page {
    Paper paper;
    int marginLeft = 0;    // paper edge to column 0
    int marginRight = 0;
    int marginTop = 0;     // paper edge to the header line's top
    int marginBottom = 0;  // paper edge to the footer line's bottom
    int headerSpace = 0;   // below the header line, before the text
    int footerSpace = 0;   // after the text, above the footer line
    int bodyTop = 0;       // paper edge to the first line of text
    int bodyTwips = 0;     // the height of the text: the header's lines of text per page
    int cpi = 10;
    int fontHalfPoints = 24;  // 10 per inch 12 pt, 12 per inch 10 pt, 15 per inch 8 pt
    std::u16string font{kFontFamily};
    int lineTwips = kLineTwips;  // the document's line pitch (single, 1.5 or double)
    int CharTwips() const { return kTwipsPerInch / cpi; }
    int TextWidth() const { return paper.widthTwips - marginLeft - marginRight; }
    // Paper edge to the end of the text: where the footer's space begins.
    int BodyBottom() const { return bodyTop + bodyTwips; }
};

struct SpanFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    VerticalPosition vpos = VerticalPosition::Normal;
    bool notice = false;      // damage: a corrupt-text notice, or the marker of a loss
    bool pageNumber = false;  // the page number field; text is its start number
    bool operator==(const SpanFormat&) const = default;
};

struct Span {
    std::u16string text;  // characters at consecutive columns; a tab only where an edited line has one
    SpanFormat format;
};

struct TabStop {
    int twips = 0;  // from the paragraph's left indent (the left margin of its format record)
    bool decimal = false;
    auto operator<=>(const TabStop&) const = default;
};

// One typed line: its spans from its column on.
struct Line {
    std::vector<Span> spans;
    int column = 0;  // the column of its first character
    std::u16string Text() const;
    int Columns() const;  // column plus characters: where the line ends
};

// Lines of one typed paragraph on one paper page, or one damage marker.
struct Para {
    int indentLeft = 0;   // from the page's left margin
    int indentRight = 0;  // from the page's right margin; negative where a typed line is longer
    int lineTwips = kLineTwips;
    std::vector<TabStop> tabs;  // the stops the paragraph was typed with
    std::vector<Line> lines;    // at least one
    bool pageBreakBefore = false;  // the first paragraph of a paper page (not the first page)
    unsigned page = 1;             // the paper page it is printed on, from 1
    bool marker = false;           // a damage marker, not typed text
    int fontHalfPoints = 0;        // a size of its own (a marker set small to fit its line); 0: the page's
    std::u16string Text() const;   // the lines' text, '\n' between them
};

enum class Language { None, English, German };

// "en", "de", "" for none.
std::string_view LanguageTag(Language language);

struct Layout {
    Page page;
    std::vector<Para> header;  // empty when the page shows no header line
    std::vector<Para> body;
    std::vector<Para> footer;
    int pageNumberStart = 0;   // the number of the first page, 0 when none is given
    unsigned pages = 1;        // paper pages of the text
    Language language = Language::None;
    std::u16string title;      // the document's name, else its first line of text
    std::u16string subject;    // the disk image the document came from ("" when none)

    // The number printed on a paper page (from 1).
    int PageNumber(unsigned page) const { return (pageNumberStart > 0 ? pageNumberStart : 1) + static_cast<int>(page) - 1; }
};

Layout MakeLayout(const LayoutWriterInput& input);

// The text of a loss's marker in a language (English where none is known).
std::u16string LossMarkerText(const Loss& loss, Language language);

// The language the document's text is written in, as far as its words tell:
// German where its most common words and the letters only the German keyboard
// types (ä, ö, ü, ß) outnumber the most common English words, English for any
// other text with Latin letters, none for a text without letters. (Keyboards
// I and II share their code page, so the keyboard codes alone do not tell.)
Language LanguageOf(const TypedPage& page);

// A header or footer line with its page number fields showing the number.
std::u16string LineWithPageNumber(const Line& line, int number);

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
