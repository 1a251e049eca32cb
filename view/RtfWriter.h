// Writes the document model as RTF: the one RTF emitter of the program.
//
// The layout is line-oriented, for saving works on lines:
//   line 1   "{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fmodern\fcharset0\fprq1 NAME;}...}}"
//   line 2   the colour table "{\colortbl...}" (header and footer groups of a
//            read file follow it on this line)
//   line 3.. one paragraph per line: "\pard", its layout, "\plain", the
//            character formatting and the text, ending in "\par" ("\page" for a
//            paragraph that ends in a page break); a soft line break is
//            "\line " inside the line
//   last     "}"
// Every line starts its paragraph afresh, so a line read alone (a header or
// footer paragraph) means the same as in its document. Paragraph lines hold no
// literal brace: braces of the text are written "\'7b" and "\'7d", so a header
// text ending in "}" cannot fool the save step, which closes the header group
// only when the line's last five characters hold no "}".
//
// The output is 7-bit ASCII: characters of Windows-1252 beyond ASCII are
// written "\'xx", all others "\uN?" with N a signed 16-bit value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "view/RichText.h"

namespace wp1 {

std::vector<std::u16string> WriteRtfLines(const RichDocument& doc);
// The same for paragraphs written in the frame of another document (its
// fonts, colours and header and footer groups; its paragraphs are not used).
std::vector<std::u16string> WriteRtfLines(const RichDocument& frame, const std::vector<Paragraph>& paragraphs);

// The lines joined, each followed by CR LF, as bytes (ASCII).
std::string WriteRtfBytes(const RichDocument& doc);

// Text escaped for RTF, as the writer writes run text.
std::u16string RtfEscapeText(std::u16string_view text);

}  // namespace wp1
