// Reads RTF into the rich-text document: the RTF our writer produces, ordinary
// RTF files, and the display RTF of a converted body. The program itself reads
// no RTF (the screen and every file come from the typed page); the tests read
// what the program and other programs write with it, and check the typed page
// against what it reads from the conversion's body.
//
// The input is UTF-16, so characters that stand in the text as they are (the
// converter writes Ä, §, · or ¤ plainly) come through unchanged; "\'xx" escapes
// are Windows-1252 bytes. Groups carry formatting in and restore it on leaving;
// unknown control words and "\*" destinations are skipped. Damaged input
// (unbalanced braces, cut escapes, huge numbers, deep nesting) never fails: the
// reader takes what it can, in one pass over the input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "view/RichText.h"

namespace wp1 {

RichDocument ReadRtf(std::u16string_view rtf);

// Lines held in one string: line i is text[ends[i-1], ends[i]) (from 0 for
// the first).
struct TextLines {
    std::u16string text;
    std::vector<std::size_t> ends;

    std::u16string_view Line(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends[i - 1];
        return std::u16string_view(text).substr(begin, ends[i] - begin);
    }
};

// The lines of the body's text that PlainTextLines(ReadRtf(rtf)) gives, read
// without building the runs and layouts of the document model: for callers
// that want the text alone.
TextLines ReadRtfText(std::u16string_view rtf);

// The lines ReadRtfText gives for a converted body in the display RTF of the
// screen look with the default fonts (DisplayRtf(body, FontNames{}, false)):
// a body of text and formatting alone is read straight, without the frame.
TextLines ReadDisplayBodyText(std::u16string_view body);
std::vector<std::u16string> ReadRtfTextLines(std::u16string_view rtf);

// An 8-bit RTF file: its bytes are Windows-1252 characters.
RichDocument ReadRtfBytes(std::string_view bytes);

}  // namespace wp1
