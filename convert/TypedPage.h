// The typed page: what the WP-1 typed, as one document's conversion yields it.
//
// Each part of the screen (the text, the header line, the footer line and
// the preview) is a list of paragraphs of formatted runs, exactly as the
// screen shows them; every output, count and range of the program is derived
// from it. Inside run text, U+000B (VT) stands for a soft line break (a WP-1
// line end inside a paragraph) and ends a screen line. A paragraph ends in a
// paragraph mark or in a page break; a page break therefore always ends a
// screen line.
//
// On top of the paragraphs, the text's screen lines: where each one ends, which
// bytes of the text stream it shows, and its number and page as the line-number
// gutter counts them; the characters that are decimal tabs (shown as blanks);
// and the damage the conversion met (corrupt-text runs), with the line it
// shows on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/SmallList.h"

namespace wp1 {

inline constexpr char16_t kSoftBreak = u'\u000B';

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

// Tab stops a paragraph's layout holds without an allocation of its own; a
// WP-1 format record sets a handful.
inline constexpr std::size_t kInlineTabStops = 16;

struct ParagraphFormat {
    Alignment alignment = Alignment::Left;
    int leftIndentTwips = 0;
    SmallList<int, kInlineTabStops> tabStopsTwips;
    SmallList<bool, kInlineTabStops> tabStopsDecimal;  // parallel to tabStopsTwips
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

// The colours of the screen's colour table: the notice of a corrupt-text run
// is written in the first.
inline constexpr int kNoticeColour = 0;

// How a screen line ends.
enum class LineEnd : std::uint8_t {
    Soft,       // a line break inside the paragraph (the WP-1 broke the line)
    Hard,       // the paragraph's end
    PageBreak,  // the paragraph's end, and the page's
    Open,       // the last line, ended by nothing
};

// "soft", "hard", "page", "open".
const char* LineEndName(LineEnd end);

// One screen line of a part.
struct TypedLine {
    std::size_t paragraph = 0;        // index among the part's paragraphs
    std::size_t begin = 0, end = 0;   // its characters in the paragraph's text, the soft break left out
    LineEnd ending = LineEnd::Hard;
    // The bytes of the converted input the line shows, [streamBegin,
    // streamEnd): the lines of a part divide the input among them, each line
    // taking the bytes up to and with the code that ended it.
    std::size_t streamBegin = 0, streamEnd = 0;
    unsigned page = 1;    // text: the page it is printed on; header, footer: 1
    unsigned number = 0;  // text: as the line-number gutter numbers it; header, footer: its index from 1
    bool operator==(const TypedLine&) const = default;
};

// A character of a part's text: its paragraph and its place in the
// paragraph's text.
struct TextPlace {
    std::size_t paragraph = 0;
    std::size_t offset = 0;
    bool operator==(const TextPlace&) const = default;
};

// A corrupt-text run met by the conversion: where its notice stands and what
// it skipped.
struct CorruptRun {
    unsigned number = 0;             // the notice's "#n"
    TextPlace at;                    // the notice's first character
    std::size_t line = 0;            // the screen line the notice stands on (index)
    std::size_t skipped = 0;         // input bytes skipped
    bool untilEnd = false;           // the run reached the end of the input
    std::size_t streamBegin = 0, streamEnd = 0;  // the bytes of the run, its marker included
    bool operator==(const CorruptRun&) const = default;
};

// One part of the screen, as the conversion made it.
struct TypedPart {
    // As the screen shows them: at least one (an empty part is one empty
    // paragraph, as a text control always holds its final paragraph mark).
    std::vector<Paragraph> paragraphs;
    // The screen lines. The empty line after the last line end is not listed,
    // so an empty part has no lines and "A" then a paragraph mark has one.
    std::vector<TypedLine> lines;
    std::vector<TextPlace> decimalTabs;  // blanks that are decimal tabs, in order
    std::vector<CorruptRun> corruptRuns;  // in order
    // The layout each paragraph was typed with, parallel to paragraphs: the
    // format record stays in force over the lines after it (a line start only
    // restores the record's alignment), where the screen starts each line
    // afresh. Empty for a part that was not typed (an edited screen).
    std::vector<ParagraphFormat> typedFormats;

    bool operator==(const TypedPart&) const = default;

    // A line's text; soft (true) keeps the soft break that ends a soft line.
    std::u16string LineText(std::size_t line, bool soft = false) const;
    // The same, appended to out.
    void AppendLineText(std::size_t line, bool soft, std::u16string& out) const;
    // Every line's text, each soft line still ending in its soft break: what a
    // text control gives as its lines.
    std::vector<std::u16string> ShownLines() const;
    // The index of the line that shows the character at place (the last line
    // for a place past the end); none for a part without lines.
    std::optional<std::size_t> LineAt(TextPlace place) const;
};

// Lines of a part, by index, first to last.
struct LineSpan {
    std::size_t first = 0, last = 0;
};

// Text lost on the way from the disk, where it would stand and what it was.
// (Corrupt-text runs, which the conversion skips, are the text part's.)
enum class LossKind : std::uint8_t {
    MissingBlocks,  // blocks of the chain past the end of the image: none of their bytes were read
    CutBlock,       // the image ends inside a block: the block's end was not read
    ChainCycle,     // the block chain leads back into itself: what came after is unknown
    NoEndMark,      // the text ends without its end mark: what came after is unknown
};

// "missing blocks", "cut block", "chain cycle", "no end mark".
const char* LossKindName(LossKind kind);

struct Loss {
    LossKind kind = LossKind::NoEndMark;
    std::size_t streamAt = 0;           // where in the text stream the lost bytes would stand
    // The text's line there (index): the line whose bytes hold streamAt, the
    // last line for a place past them; 0 in a text without lines.
    std::size_t line = 0;
    bool inHeader = false;              // the lost bytes would be in the header record, before the text
    std::vector<std::uint16_t> blocks;  // MissingBlocks, CutBlock: the blocks, in chain order
    std::size_t bytes = 0;              // MissingBlocks, CutBlock: how many bytes were not read
    std::size_t chainBlocks = 0;        // ChainCycle: the blocks read before the chain turned back
};

// The typed page of one document: the four parts of the screen, how many
// pages the text is printed on, and what was lost before the conversion.
struct TypedPage {
    TypedPart text, header, footer, preview;
    unsigned pages = 0;
    std::vector<Loss> losses;  // in the order of the text
};

// Where a line of the text is, as front ends print it: "7" on the first page,
// "p2:7" on the second and after (page and number as the line carries them).
std::string LinePlaceText(const TypedLine& line);
// A span of lines of the text: "7", "7-9", "p2:7-9", "12-p2:3".
std::string LineSpanText(const TypedPart& text, const LineSpan& span);

// The lines of paragraphs as a text control splits them (soft breaks and
// paragraph ends), without stream ranges or numbers.
std::vector<TypedLine> SplitIntoLines(const std::vector<Paragraph>& paragraphs);

// Whether the part shows any character other than a blank or a soft break.
bool ShowsText(const TypedPart& part);

// The lines (indexes) of a part that show the input's bytes [begin, end); an
// empty range names the line whose bytes hold begin, or the last line when
// it stands past them. None when the part has no lines or the bytes lie
// past the last line's (an end mark after the last line end).
std::optional<LineSpan> LinesOfStream(const TypedPart& part, std::size_t begin, std::size_t end);

}  // namespace wp1
