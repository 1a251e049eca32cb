// Fuzz target for the typed page: the part the conversion lays out as it
// writes the body equals the part built from its record, and what an RTF
// reader reads from the body, in the screen's frame; its lines divide the
// input; the losses and corrupt runs stand on lines of the text. A converter
// that made the part from the record is left as the first one.
//
// The first byte chooses the options (blanks and spaces shown, their marks,
// stop-code italics); the rest is the text stream, converted twice by one
// converter as a document's text and preview are.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "convert/PieceLog.h"
#include "convert/WP1convert.h"
#include "support/RtfReader.h"
#include "view/DisplayRtf.h"
#include "view/PlainText.h"

namespace {

// Marks a user would choose: a character of its own, a blank, none.
const std::u16string kMarks[] = {u"\u00B7", u"", u" ", u"\u00A4"};

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    wp1::ConversionOptions options;
    options.showBlanks = data[0] & 0x01;
    options.showSpaces = data[0] & 0x02;
    options.stopItalic = data[0] & 0x04;
    options.blankMark = kMarks[(data[0] >> 3) % std::size(kMarks)];
    options.spaceMark = kMarks[(data[0] >> 5) % std::size(kMarks)];
    const std::span<const std::uint8_t> stream(data + 1, size - 1);

    const wp1::OptionsHost host(options);
    wp1::WP1convert converter(host), recorded(host);
    for (const bool black : {false, true}) {
        const wp1::BodyLook& look = black ? wp1::kPaperLook : wp1::kScreenLook;
        wp1::TypedPart part;
        const std::u16string body = converter.ConvertText(stream, look, part);
        wp1::PieceLog log;
        Check(recorded.ConvertText(stream, &log) == body);
        Check(wp1::BuildPart(log, look, stream.size()) == part);
        Check(converter.lineKinds == recorded.lineKinds && converter.lineStarts == recorded.lineStarts);
        Check(converter.lineNumbers == recorded.lineNumbers && converter.skips.Lines() == recorded.skips.Lines());
        Check(converter.statusLine == recorded.statusLine && converter.StopItalicOpen == recorded.StopItalicOpen);
        const wp1::RichDocument read = wp1::ReadRtf(wp1::DisplayRtf(body, wp1::FontNames{}, black));
        Check(part.paragraphs == read.paragraphs);
        Check(part.ShownLines() == wp1::PlainTextLines(read));
        Check(part.typedFormats.size() == part.paragraphs.size());
        std::size_t at = 0;
        for (const wp1::TypedLine& line : part.lines) {
            Check(line.streamBegin == at && line.streamBegin <= line.streamEnd);
            Check(line.paragraph < part.paragraphs.size() && line.begin <= line.end);
            at = line.streamEnd;
        }
        Check(at <= stream.size());
        for (const wp1::CorruptRun& run : part.corruptRuns) Check(part.lines.empty() || run.line <= part.lines.size());
        for (const wp1::TextPlace& tab : part.decimalTabs) Check(tab.paragraph < part.paragraphs.size());
    }
    return 0;
}
