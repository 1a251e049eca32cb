// Our rich-text layer's document model: what a screen control holds.
//
// A document is a list of paragraphs; a paragraph has its layout and a list of
// runs of equally formatted text. Inside run text, U+000B (VT) stands for a soft
// line break (a WP-1 line end inside a paragraph) and ends a screen line. A
// paragraph ends either in a paragraph mark or in a page break; a page break
// therefore always ends a screen line, and the empty paragraph that a page break
// between two paragraphs makes is a screen line of its own.
//
// The RTF reader builds this model from the display RTF, the RTF writer writes
// it back in the line layout that saving relies on, the plain-text view gives
// its lines, and the window shows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wp1 {

inline constexpr char16_t kSoftBreak = u'\u000B';

struct RgbColor {
    std::uint8_t r = 0, g = 0, b = 0;
    bool automatic = false;  // an empty entry of the colour table: the reader's default colour
    bool operator==(const RgbColor&) const = default;
};

struct FontEntry {
    int number = 0;
    std::u16string name;
    bool operator==(const FontEntry&) const = default;
};

enum class VerticalPosition { Normal, Super, Sub };

// Character formatting. The defaults are what "\plain" gives.
struct CharFormat {
    int font = 0;           // number in the document's font table
    int sizeHalfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    VerticalPosition vpos = VerticalPosition::Normal;
    int foreground = -1;    // index into the colour table, -1 = reader's default
    int background = -1;
    int codePage = 0;       // last \cpgN (the keyboard the text was typed on), 0 = none
    bool operator==(const CharFormat&) const = default;
};

struct Run {
    std::u16string text;
    CharFormat format;
    bool operator==(const Run&) const = default;
};

enum class Alignment { Left, Centre, Right, Justify };

struct ParagraphFormat {
    Alignment alignment = Alignment::Left;
    int leftIndentTwips = 0;
    std::vector<int> tabStopsTwips;
    std::vector<bool> tabStopsDecimal;  // parallel to tabStopsTwips
    int lineSpacing = 0;                // \slN, 0 = single
    bool lineSpacingMultiple = false;   // \slmult1
    int marginLeftTwips = -1;           // page margins (\marglN) given with this paragraph, -1 = none
    int marginRightTwips = -1;
    // The paragraph ends in a page break instead of a paragraph mark. Kept with
    // the layout so that it stays with the paragraph wherever layouts go.
    bool pageBreak = false;
    bool operator==(const ParagraphFormat&) const = default;
};

struct Paragraph {
    ParagraphFormat format;
    std::vector<Run> runs;
    bool operator==(const Paragraph&) const = default;

    std::u16string Text() const;  // the runs' text joined
};

// Text kept from header and footer groups of a read file ("\headerr" and the
// like); the screen's own documents have none.
struct HeaderFooter {
    std::u16string kind;  // the group's control word, e.g. u"headerr"
    std::vector<Paragraph> paragraphs;
    bool operator==(const HeaderFooter&) const = default;
};

struct RichDocument {
    std::vector<FontEntry> fonts;
    std::vector<RgbColor> colors;
    int defaultCodePage = 1252;  // \ansicpgN as read; the writer always declares 1252, its escapes' code page
    int defaultFont = 0;         // \deffN
    std::vector<HeaderFooter> headersFooters;
    // The reader always gives at least one paragraph (an empty document is one
    // empty paragraph, as a text control always holds its final paragraph mark).
    std::vector<Paragraph> paragraphs;
    bool operator==(const RichDocument&) const = default;
};

}  // namespace wp1
