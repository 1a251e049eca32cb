// Float text: the line ends that the WP-1 put inside a paragraph are taken out,
// so that each paragraph flows as one line in the reader's program. A word
// hyphenated at a line end is joined again, other hyphens stay, and runs of
// blanks shrink. There is an RTF form (on the RTF source lines, where a soft
// line break is the control word \line) and a plain form (on text lines, where
// a soft-broken line ends in VT).
//
// Every routine here runs in time linear in the size of its text: each one is a
// single left-to-right pass that produces the same text as searching the whole
// text from its start again after every change would.
//
// Positions are 0-based.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextScan.h"

namespace wp1 {

using LineList = std::vector<std::u16string>;

// A hyphen that float text must keep is held as a middle dot while the text is
// transformed; the last pass turns every middle dot of the text into "-".
inline constexpr char16_t kProtectedHyphen = u'\u00B7';

enum class FloatForm { Rtf, Plain };

// True when text from pos on, after leading blanks, begins with \line; false for
// an empty rest.
bool LineFollows(std::u16string_view text, std::size_t pos);

// Hyphen protection for one line: a hyphen that has text after it on its line,
// or that ends a WP-1 line after anything but a blank or an ASCII letter, becomes
// the protected mark. A line holding a hyphen comes back with its blanks trimmed;
// any other line comes back as it was.
void ProtectHyphens(std::u16string& line, FloatForm form);

// The blank-run rule: every run of two or more blanks is removed; one blank takes
// its place unless the run starts the text or a line, is followed by a single
// last character, or is followed by a one-character word and a blank.
// In the RTF form the blank that ends a control word ("\i0 ") is the word's
// delimiter and never part of a run, so text after the word keeps its blank.
void ShrinkBlankRuns(std::u16string& text, FloatForm form = FloatForm::Plain);

// Last steps of both forms: blank runs, joining of "- " after an ASCII letter,
// and protected marks back to "-".
void FloatFinish(std::u16string& text, FloatForm form = FloatForm::Plain);

// The float transformation for RTF. The first `untouched` lines (the prolog and
// the header group) are left out of hyphen protection and \line removal; \line
// and the finish reach them. A control word's delimiting blank is kept where
// a \line or a blank run after it goes.
void FloatRtf(LineList& lines, std::size_t untouched);

// The float transformation for plain text lines (a soft-broken line ends in VT).
void FloatPlain(LineList& lines);

// The same transformations giving the resulting lines as one text, joined by
// the line ends they came with (FloatRtf and FloatPlain split it): for a caller
// that writes the text whole. The lines are used up.
std::u16string FloatRtfText(LineList& lines, std::size_t untouched);
std::u16string FloatPlainText(LineList& lines);
// FloatPlainText in two steps, for a caller that makes the lines one by one:
// each line (changed on the way) appended to the text, then the text finished.
void AppendFloatPlainLine(std::u16string& text, std::u16string& line);
void FloatPlainJoined(std::u16string& text);

// The lines joined, CR LF after each, the last too.
std::u16string JoinLines(const LineList& lines);

// Calls line(text of the line) for each line of text, split at CR LF, CR or
// LF; a line end at the very end adds no empty line.
template <class Line>
void ForEachLine(std::u16string_view text, Line&& line) {
    std::size_t start = 0;
    const std::size_t n = text.size();
    while (start < n) {
        std::size_t end = FindEither(text, u'\r', u'\n', start);
        if (end == std::u16string_view::npos) end = n;
        line(text.substr(start, end - start));
        if (end < n && text[end] == u'\r') {
            ++end;
            if (end < n && text[end] == u'\n') ++end;
        } else if (end < n) {
            ++end;  // a lone LF
        }
        start = end;
    }
}

// A text split as ForEachLine splits it.
LineList SplitLines(std::u16string_view text);

}  // namespace wp1
