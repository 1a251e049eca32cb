// The computations behind the WP-1 screen's refresh, free of any GUI: the
// upper status line, where the cursor mark and the ruler stand, which gutter
// line goes with a caret line, and how far a gutter scrolls to follow the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "convert/DocumentConversion.h"

namespace wp1 {

// The format the upper status line keeps in its hint.
inline constexpr std::u16string_view kStatusHint =
    u"  NAME:%s          SEI.:%d        ZEI.:%d          POS:%d    ";
// The name shown while no document row was chosen.
inline constexpr std::u16string_view kNewDocumentName = u"*NEU.DOK";
inline constexpr std::size_t kStatusMaxLength = 255;

// Fills a format with one %s and up to three %d, in that order of use; "%%"
// stands for a percent sign. Unused arguments are ignored; a placeholder
// without an argument is left as it stands.
std::u16string FormatStatus(std::u16string_view format, std::u16string_view name, const int* numbers,
                            std::size_t count);

// Where a line of the screen text stands: its page and its number on that
// page, as the line-number gutter numbers them (every page counts from 1
// again; a page break's own line is number 0 of the page it starts).
struct GutterPlace {
    unsigned number = 0;
    unsigned page = 1;
};

// The place of one line of the screen text (from 0), as the typed page's line
// carries it: the one rule that the search's hits and the check's ranges
// follow too. A line past the page's lines (the screen's start text, a line
// the user added) goes on counting from the last one.
GutterPlace PlaceOfScreenLine(const DocumentConversion& conversion, std::size_t line);

// The upper status line: the name (empty: "*NEU.DOK"), the page and the line
// of the caret's line (SEI., ZEI.) and its column from 0 shown from 1 (POS);
// cut to 255 characters.
std::u16string StatusLine(std::u16string_view format, std::u16string_view name, GutterPlace place, int caretColumn);

// The left edge of the cursor mark: under ruler position column + cpi, with
// w the width of a character in the mark's font.
int CursorMarkLeft(int caretColumn, int cpi, int w, int rulerLeft);

// The left edge of the ruler: cpi characters (one inch of text) left of the
// text, so that ruler position cpi stands above the text's first column.
int RulerLeft(int textLeft, int cpi, int w);

// The gutter line that goes with a caret line: the same index, or the
// gutter's last line when the gutter is shorter (0 for an empty gutter).
std::size_t GutterLine(std::size_t caretLine, std::size_t gutterLines);

}  // namespace wp1
