// The computations behind the WP-1 screen's refresh, free of any GUI: the
// upper status line, where the cursor mark and the ruler stand, which gutter
// line goes with a caret line, and how far a gutter scrolls to follow the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

// The upper status line: the name (empty: "*NEU.DOK"), page 1, the caret's
// line and column (both from 0) shown from 1; cut to 255 characters.
std::u16string StatusLine(std::u16string_view format, std::u16string_view name, int caretLine, int caretColumn);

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
