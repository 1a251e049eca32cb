// Our rich-text layer's document model: what a screen control holds.
//
// A document is a list of paragraphs; a paragraph has its layout and a list of
// runs of equally formatted text. Inside run text, U+000B (VT) stands for a soft
// line break (a WP-1 line end inside a paragraph) and ends a screen line. The
// RTF reader builds this model from the display RTF, the RTF writer writes it
// back in the line layout that saving relies on, and the window shows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wp1 {

inline constexpr char16_t kSoftBreak = u'\u000B';

struct RgbColor {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const RgbColor&) const = default;
};

struct FontEntry {
    int number = 0;
    std::u16string name;
    bool operator==(const FontEntry&) const = default;
};

enum class VerticalPosition { Normal, Super, Sub };

struct CharFormat {
    int font = 0;           // number in the document's font table
    int sizeHalfPoints = 20;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    VerticalPosition vpos = VerticalPosition::Normal;
    int foreground = -1;    // index into the colour table, -1 = reader's default
    int background = -1;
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
    int marginLeftTwips = -1;           // \marglN when given, else -1
    int marginRightTwips = -1;
    bool pageBreakBefore = false;       // a page break stands before this paragraph
    bool operator==(const ParagraphFormat&) const = default;
};

struct Paragraph {
    ParagraphFormat format;
    std::vector<Run> runs;
    bool operator==(const Paragraph&) const = default;

    std::u16string Text() const;  // the runs' text joined
};

struct RichDocument {
    std::vector<FontEntry> fonts;
    std::vector<RgbColor> colors;
    int defaultCodePage = 1252;
    std::vector<Paragraph> paragraphs;
    bool operator==(const RichDocument&) const = default;
};

}  // namespace wp1
