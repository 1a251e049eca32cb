#include "view/ScreenModel.h"

#include "view/PlainText.h"
#include "view/RtfReader.h"
#include "view/RtfWriter.h"

namespace wp1 {

ScreenModel::ScreenModel() {
    UpdateRTF(ScreenControl::RichEdit1, u"...!!!''' Document", false);
    UpdateRTF(ScreenControl::RichEdit2, u"Headline", false);
    UpdateRTF(ScreenControl::RichEdit3, u"Footline", false);
    Clear(ScreenControl::re_pre);
}

void ScreenModel::UpdateRTF(ScreenControl c, std::u16string_view Body, bool black) {
    std::u16string rtf = DisplayRtf(Body, fonts, black);
    docs_[Index(c)] = ReadRtf(rtf);
    loaded_[Index(c)] = std::move(rtf);
}

void ScreenModel::Clear(ScreenControl c) {
    RichDocument empty;
    empty.paragraphs.emplace_back();
    docs_[Index(c)] = std::move(empty);
    loaded_[Index(c)].clear();
}

void ScreenModel::SetDocument(ScreenControl c, RichDocument doc) {
    docs_[Index(c)] = std::move(doc);
    loaded_[Index(c)].clear();
}

std::vector<std::u16string> ScreenModel::Lines(ScreenControl c) const { return PlainTextLines(Document(c)); }

std::size_t ScreenModel::LineCount(ScreenControl c) const { return PlainTextLineCount(Document(c)); }

std::vector<std::u16string> ScreenModel::RtfLines(ScreenControl c) const { return WriteRtfLines(Document(c)); }

}  // namespace wp1
