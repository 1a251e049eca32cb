// Reads RTF into the document model: the display RTF the screen controls are
// loaded from, the RTF our writer produces, and ordinary RTF files.
//
// The input is UTF-16, so characters that stand in the text as they are (the
// converter writes Ä, §, · or ¤ plainly) come through unchanged; "\'xx" escapes
// are Windows-1252 bytes. Groups carry formatting in and restore it on leaving;
// unknown control words and "\*" destinations are skipped. Damaged input
// (unbalanced braces, cut escapes, huge numbers, deep nesting) never fails: the
// reader takes what it can, in one pass over the input.
#pragma once

#include <string_view>

#include "view/RichText.h"

namespace wp1 {

RichDocument ReadRtf(std::u16string_view rtf);

// An 8-bit RTF file: its bytes are Windows-1252 characters.
RichDocument ReadRtfBytes(std::string_view bytes);

}  // namespace wp1
