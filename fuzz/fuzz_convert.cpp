// Fuzz target for the conversion engine.
//
// The first two bytes choose the options (show blanks/spaces and their marks,
// empty marks included, stop-code italics, own overprint definitions); the rest
// is the text stream. It is converted twice by one converter, so the state,
// the italic group and the skip list carry over; the second pass must add no
// skip entry. The same bytes then drive the paragraph fill removal against its
// step-by-step reference.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "convert/ParagraphFill.h"
#include "convert/WP1convert.h"
#include "support/FillReference.h"

namespace {

const std::u16string kMarks[] = {u"\u00B7", u"", u" ", u"\u00A4", u"\\", u"xy"};

wp1::ConversionOptions OptionsFrom(std::uint8_t a, std::uint8_t b) {
    wp1::ConversionOptions o;
    o.showBlanks = a & 0x01;
    o.showSpaces = a & 0x02;
    o.stopItalic = a & 0x04;
    o.blankMark = kMarks[(a >> 3) % std::size(kMarks)];
    o.spaceMark = kMarks[b % std::size(kMarks)];
    if (a & 0x80) {
        // A few own lines: a vanishing pair, a one-character line, an empty
        // line, a longer result and a line with an RTF brace.
        o.ownDefinitions = {u"ba", u"x", u"", u"yx\u00D8\u00D8", u"/O{", u"\\'"};
    }
    if (b & 0x80) o.ownDefinitions.clear();
    return o;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

// Drives the fill removal with a script of appends and paragraph ends and
// compares every result with the reference.
void FillAgainstReference(std::span<const std::uint8_t> script) {
    static constexpr char16_t kAlphabet[] = {u' ', u'\u00A4', u'\\', u'p', u'a', u'r', u'd', u'q', u'c', u'x', u'1', u'-'};
    wp1::FillTrimmer fast;
    std::u16string a;
    std::u16string b;  // the reference works on a copy
    for (std::uint8_t op : script) {
        const unsigned arg = op >> 2;
        switch (op & 3) {
        case 0: a += kAlphabet[arg % std::size(kAlphabet)]; break;
        case 1: a += arg & 1 ? u"\\pard " : u"\\qc "; break;
        case 2: a.append(arg % 7, arg & 0x20 ? u'\u00A4' : u' '); break;
        case 3: {
            b = a;
            const char16_t mark = arg & 0x08 ? u'\u00A4' : (arg & 0x10 ? wp1::WP1convert::kNoMark : u' ');
            fast.CloseParagraph(a, arg & 1, arg & 2, mark);
            wp1::test::ReferenceCloseParagraph(b, arg & 1, arg & 2, mark);
            Check(a == b);
            break;
        }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const wp1::ConversionOptions options = OptionsFrom(data[0], data[1]);
    const std::span<const std::uint8_t> stream(data + 2, size - 2);

    wp1::OptionsHost host(options);
    wp1::WP1convert converter(host);
    converter.ConvertText(stream, stream.size() - 1);
    const std::size_t entries = converter.skips.Lines().size();
    converter.ConvertText(stream, stream.size() - 1);
    Check(converter.skips.Lines().size() == entries);
    Check(converter.lineKinds.size() == converter.lineNumbers.size());

    FillAgainstReference(stream);
    return 0;
}
