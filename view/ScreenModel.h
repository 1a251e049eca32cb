// What the screen shows, held in the core: the four rich-text controls of the
// screen (text, header line, footer line and the hidden preview), each with the
// document it holds.
//
// The show-file flow loads them from the typed page; the window shows them and
// writes the user's edits back; saving an edited document reads them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "convert/TypedPage.h"
#include "view/DisplayRtf.h"
#include "view/RichText.h"

namespace wp1 {

// The four texts of the screen: the document text, its header and footer lines,
// and the preview (the text again, in the paper look).
enum class ScreenPart { Text = 0, HeaderLine = 1, FooterLine = 2, Preview = 3 };

class ScreenModel {
public:
    ScreenModel();  // the controls' start texts

    FontNames fonts;

    // Replaces the control's content with a part of the typed page.
    void Load(ScreenPart c, const TypedPart& part);

    // Empties the control (an empty document: one empty paragraph, no lines).
    void Clear(ScreenPart c);

    // Replaces the content with an edited document (the window after user edits).
    void SetDocument(ScreenPart c, RichDocument doc);

    const RichDocument& Document(ScreenPart c) const { return docs_[Index(c)]; }

    // The control's text as lines, a soft line break ending its line with VT.
    // The empty line after the last paragraph end is not listed (an empty
    // control has no lines).
    std::vector<std::u16string> Lines(ScreenPart c) const;
    std::size_t LineCount(ScreenPart c) const;  // Lines(c).size(), without building them

    // The control's content as RTF in the layout saving relies on (line 1 prolog
    // and font table, line 2 colour table, one paragraph per line, "}" last);
    // ASCII only.
    std::vector<std::u16string> RtfLines(ScreenPart c) const;

private:
    static std::size_t Index(ScreenPart c) { return static_cast<std::size_t>(c); }
    std::array<RichDocument, 4> docs_;
};

// A part of one paragraph of plain text in the screen look (the controls'
// start texts).
TypedPart PlainPart(std::u16string_view text);

}  // namespace wp1
