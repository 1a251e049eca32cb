// The plain-text view of a document: its lines as a text control gives them.
#pragma once

#include <string>
#include <vector>

#include "view/RichText.h"

namespace wp1 {

// One entry per screen line. A soft line break (VT) stays as the last character
// of the line it ends; a paragraph (ended by a paragraph mark or a page break)
// ends a line. The empty line after the last line end is not listed, so an
// empty document has no lines and "A" then a paragraph mark has one.
std::vector<std::u16string> PlainTextLines(const RichDocument& doc);

// The number of those lines, without building them.
std::size_t PlainTextLineCount(const RichDocument& doc);

// The same for a list of paragraphs (a header or footer story).
std::vector<std::u16string> PlainTextLines(const std::vector<Paragraph>& paragraphs);

}  // namespace wp1
