#include "view/ScreenModel.h"

#include "view/PlainText.h"
#include "view/RtfReader.h"
#include "view/RtfWriter.h"

namespace wp1 {

ScreenModel::ScreenModel() {
    UpdateRTF(ScreenPart::Text, u"...!!!''' Document", false);
    UpdateRTF(ScreenPart::HeaderLine, u"Headline", false);
    UpdateRTF(ScreenPart::FooterLine, u"Footline", false);
    Clear(ScreenPart::Preview);
}

void ScreenModel::UpdateRTF(ScreenPart c, std::u16string_view Body, bool black) {
    std::u16string rtf = DisplayRtf(Body, fonts, black);
    docs_[Index(c)] = ReadRtf(rtf);
    loaded_[Index(c)] = std::move(rtf);
}

void ScreenModel::Clear(ScreenPart c) {
    RichDocument empty;
    empty.paragraphs.emplace_back();
    docs_[Index(c)] = std::move(empty);
    loaded_[Index(c)].clear();
}

void ScreenModel::SetDocument(ScreenPart c, RichDocument doc) {
    docs_[Index(c)] = std::move(doc);
    loaded_[Index(c)].clear();
}

std::vector<std::u16string> ScreenModel::Lines(ScreenPart c) const { return PlainTextLines(Document(c)); }

std::size_t ScreenModel::LineCount(ScreenPart c) const { return PlainTextLineCount(Document(c)); }

std::vector<std::u16string> ScreenModel::RtfLines(ScreenPart c) const { return WriteRtfLines(Document(c)); }

}  // namespace wp1
