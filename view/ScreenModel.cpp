/*
 * Keeps one rich document per screen part and gives it as plain lines, a line count or RTF lines.
 * Load frames a typed part with the model's current fonts, while SetDocument stores a document as
 * given. PlainPart builds a one-paragraph part in the screen look.
 */
#include "view/ScreenModel.h"

#include "view/PlainText.h"
#include "view/RtfWriter.h"

namespace wp1 {

TypedPart PlainPart(std::u16string_view text) {
    TypedPart part;
    // The paragraph is added even for empty text, so the part still holds its final paragraph.
    Paragraph& p = part.paragraphs.emplace_back();
    if (!text.empty()) {
        // The screen look: the screen font, yellow on black.
        CharFormat f;
        f.font = 0;
        f.sizeHalfPoints = 20;
        // Indices into ScreenFrame's colour table: 1 is black, 2 is yellow; 20 half points is 10
        // points.
        f.background = 1;
        f.foreground = 2;
        p.runs.push_back({std::u16string(text), f});
    }
    part.lines = SplitIntoLines(part.paragraphs);
    return part;
}

ScreenModel::ScreenModel() {
    // Placeholder parts, framed with the fonts member as it stands at construction.
    Load(ScreenPart::Text, PlainPart(u"...!!!''' Document"));
    Load(ScreenPart::HeaderLine, PlainPart(u"Headline"));
    Load(ScreenPart::FooterLine, PlainPart(u"Footline"));
    Clear(ScreenPart::Preview);
}

// Fonts are read at call time; parts already loaded keep their old font table.
void ScreenModel::Load(ScreenPart c, const TypedPart& part) { docs_[Index(c)] = ScreenDocument(part, fonts); }

void ScreenModel::Clear(ScreenPart c) {
    // Unlike Load, no font or colour table, only one empty paragraph.
    RichDocument empty;
    empty.paragraphs.emplace_back();
    docs_[Index(c)] = std::move(empty);
}

void ScreenModel::SetDocument(ScreenPart c, RichDocument doc) { docs_[Index(c)] = std::move(doc); }

std::vector<std::u16string> ScreenModel::Lines(ScreenPart c) const { return PlainTextLines(Document(c)); }

std::size_t ScreenModel::LineCount(ScreenPart c) const { return PlainTextLineCount(Document(c)); }

std::vector<std::u16string> ScreenModel::RtfLines(ScreenPart c) const { return WriteRtfLines(Document(c)); }

}  // namespace wp1
