// Text that follows a control word without a delimiter ("\par", "\*\page",
// "\tx720", the corrupt-text notice's "\pard") must not join it, or readers
// take it for part of the word and the text is lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/WP1convert.h"
#include "base/wbasic.h"
#include "test_convert_fixture.h"
#include "view/DisplayRtf.h"
#include "view/PlainText.h"
#include "support/RtfReader.h"

namespace wp1::test {
namespace {

class DelimiterTest : public ConvertFixture {};

TEST_F(DelimiterTest, TextAfterAnOpenControlWordGetsADelimitingBlank) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string expected;
    };
    const Case cases[] = {
        {{'a', 0x02, 'd', 'a'}, "a\\par da"},            // would read as "\parda"
        {{'a', 0x02, '1', '2'}, "a\\par 12"},            // would read as "\par12"
        {{'a', 0x02, 0x20, 'b'}, "a\\par  b"},           // the blank of the text stays a blank
        {{'a', 0x02, '-', '5'}, "a\\par -5"},            // would read as "\par-5"
        {{'a', 0x0E, 'x'}, "a\\*\\page x"},               // the letter and the page break were lost
        {{0xF1, 1, 0, 1, 0, 24, 0, 0, 5, 0, 0xF2, '7'}, "\\pard\\margl144\\margr144\\tx720 7"},
        // No blank where nothing would join: another control word, an escape,
        // punctuation, or a word that already has its delimiter.
        {{'a', 0x02, 0x0F, 'b'}, "a\\par\\pard b"},
        {{'a', 0x02, 0x2E}, "a\\par."},
        {{'a', 0x02, 0x46}, "a\\par\\'46"},
        {{'a', 0x09, 'b'}, "a\\qc b"},
    };
    for (const auto& c : cases) EXPECT_EQ(Convert(c.bytes), c.expected);
    // The corrupt-text notice ends in "\pard" too.
    EXPECT_TRUE(Convert({0xFF, 'a', 0x02, 0x0F, 'b'}).ends_with("\\cb1\\cf2\\par\\pard b"));
}

TEST_F(DelimiterTest, ReadersKeepTheTextThatFollows) {
    const std::u16string body = converter.ConvertText(std::vector<std::uint8_t>{
        0xFF, 'x', 0x02, 0x0F, 'd', 'a', 'n', 'a', 'c', 'h', 0x02, '1', '9', '9', '0', 0x0E, 'E', 'n', 'd', 0x0B, 0xFF});
    const auto lines = PlainTextLines(ReadRtf(DisplayRtf(body, FontNames{}, false)));
    std::u16string all;
    for (const auto& l : lines) all += l + u"|";
    EXPECT_NE(all.find(u"danach"), std::u16string::npos) << U16ToUtf8(all);
    EXPECT_NE(all.find(u"1990"), std::u16string::npos) << U16ToUtf8(all);
    EXPECT_NE(all.find(u"End"), std::u16string::npos) << U16ToUtf8(all);
}

TEST(AppendRtfBody, JoinsTwoConvertedPiecesWithoutLosingText) {
    struct Case {
        std::u16string out, next, expected;
    };
    const Case cases[] = {
        {u"Kopf\\par", u"Seite", u"Kopf\\par Seite"},
        {u"Kopf\\par", u"\\b x", u"Kopf\\par\\b x"},
        {u"Kopf", u"zeile", u"Kopfzeile"},
        {u"a\\\\par", u"x", u"a\\\\parx"},  // an escaped backslash, then text: no control word
        {u"", u"x", u"x"},
        {u"\\tx720", u"", u"\\tx720"},
    };
    for (const auto& c : cases) {
        std::u16string out = c.out;
        AppendRtfBody(out, c.next);
        EXPECT_EQ(out, c.expected) << U16ToUtf8(c.out);
    }
}

}  // namespace
}  // namespace wp1::test
