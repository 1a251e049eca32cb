// Our rich-text layer's document: what a screen control holds, the paragraphs
// of a part of the typed page (convert/TypedPage.h) in the frame of the
// screen's fonts and colours.
//
// The typed page fills it, the window shows and edits it, the RTF writer
// writes it in the line layout that saving relies on, and the RTF reader reads
// RTF from outside into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/TypedPage.h"

namespace wp1 {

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
