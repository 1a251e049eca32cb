// Overprinted pairs, the own definitions, corrupt-text runs and the skip list.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "convert/Overprint.h"
#include "test_convert_fixture.h"

namespace wp1 {
namespace {

using test::ConvertFixture;
using test::StreamBuilder;

class OverprintTest : public ConvertFixture {};

TEST_F(OverprintTest, DefaultDefinitions) {
    const std::vector<std::u16string> defs = DefaultOwnDefinitions();
    // Each default definition is three characters: the first overprinted character, the second,
    // then the result. The shown indexes pin 4 of the 21 lines, so reordering the default list
    // would break this test.
    ASSERT_EQ(defs.size(), 21u);
    EXPECT_EQ(defs.front(), u"O/\u00D8");
    EXPECT_EQ(defs[6], u"+-\u00B1");
    EXPECT_EQ(defs[18], u"=C\u20AC");
    EXPECT_EQ(defs.back(), u"'.!");
    for (const std::u16string& line : defs) EXPECT_EQ(line.size(), 3u);
}

TEST_F(OverprintTest, HelpText) {
    const std::u16string text = OwnDefinitionsHelpText();
    EXPECT_EQ(U16ToUtf8(text),
              "Here you may define used TOT-characters became thru overprint.\r"
              "The Richtext-format supporting overprints, but maybe any combination is unknown.\r"
              "\r"
              "Use windows-tool \"Charmap\" for available characters or other font-table-tools\r"
              "to find out the unicode-number of a special character.\r"
              "\r"
              "Then here write the order of chars to get the special character:\r"
              "1st char, then 2nd char, then result char - e.g. /OØ");
}

// One lookup case. a and b are the two bytes that follow 0xF5 in the stream, and defs replaces
// options.ownDefinitions. expected is the UTF-8 text that both the direct lookup and the whole
// conversion must give.
struct OverprintCase {
    const char* name;
    std::uint8_t a;
    std::uint8_t b;
    std::vector<std::u16string> defs;
    const char* expected;
};

// Cases print as their name, so the test names stay the same from run to run.
void PrintTo(const OverprintCase& c, std::ostream* os) { *os << c.name; }

class OverprintLookupTest : public ConvertFixture, public ::testing::WithParamInterface<OverprintCase> {};

TEST_P(OverprintLookupTest, Result) {
    const OverprintCase& c = GetParam();
    options.ownDefinitions = c.defs;
    EXPECT_EQ(U16ToUtf8(converter.OverprintLookup(c.a, c.b)), c.expected);
    // The same pair in a stream after 0xF5 must convert to the same text. The trailing '.' shows
    // that conversion goes on normally after the pair.
    EXPECT_EQ(Convert({0xF5, c.a, c.b, '.'}), std::string(c.expected) + ".");
}

// Worked examples: with no matching line, 'x','y' falls back to the bytes second first, giving
// "yx". A two-character line "ba" has an empty result, so the pair vanishes. With several matching
// lines the first in list order wins, so "ba2" beats "ba3". The lambda names each instance after
// its case.
INSTANTIATE_TEST_SUITE_P(
    Pairs, OverprintLookupTest,
    ::testing::Values(
        // The pair is converted second byte first: O then / looks up "/O".
        OverprintCase{"SlashedO", 'O', '/', DefaultOwnDefinitions(), "Ø"},
        OverprintCase{"BothOrdersDefined", '/', 'O', DefaultOwnDefinitions(), "Ø"},
        OverprintCase{"Euro", 'C', '=', DefaultOwnDefinitions(), "€"},
        OverprintCase{"NoDefinition", 'x', 'y', DefaultOwnDefinitions(), "yx"},
        OverprintCase{"HyphenOverHardSpace", 0x2D, 0x0D, {u"\\~-X"}, "-"},
        OverprintCase{"HardSpaceOverHyphenIsLookedUp", 0x0D, 0x2D, {}, "-\\~"},
        OverprintCase{"TwoCharacterLineMakesPairVanish", 'a', 'b', {u"ba"}, ""},
        OverprintCase{"LongerResult", 'a', 'b', {u"baXY"}, "XY"},
        OverprintCase{"FirstMatchWins", 'a', 'b', {u"bb1", u"ba2", u"ba3"}, "2"},
        OverprintCase{"CaseMatters", 'a', 'b', {u"BA!"}, "ba"},
        OverprintCase{"OneCharacterLineMatchesOneCharacter", 0x00, 'a', {u"a"}, ""},
        OverprintCase{"OneCharacterPairWithoutLine", 0x00, 'a', {u"ab"}, "a"},
        OverprintCase{"SecondByteZeroEmptiesTheConversion", 'a', 0x00, {u"xy1", u"", u"z"}, ""},
        OverprintCase{"EscapesAreNeverFound", 'F', 'a', {u"a\\'46"}, "a\\'46"}),
    [](const auto& info) { return std::string(info.param.name); });

// The definitions are taken from options at every overprint, not kept by the converter, so
// changing them between two conversions changes the result.
TEST_F(OverprintTest, DefinitionsAreReadAtEveryOverprint) {
    options.ownDefinitions = {u"yxA"};
    EXPECT_EQ(Convert({0xF5, 'x', 'y'}), "A");
    options.ownDefinitions = {u"yxB"};
    EXPECT_EQ(Convert({0xF5, 'x', 'y'}), "B");
}

// ---------------------------------------------------------------- corrupt text

const std::string kNotice = "\\b0\\ul0\\nosupersub\\cb1\\cf0 [corrupt text #";

// From 0xFF the bytes a, b, 0x02 and 0x0F are skipped: 4 chars, with the 0xFF not counted. The
// notice is followed by a paragraph end, then c. The skip list gains a heading line, the skipped
// text and an empty line.
TEST_F(OverprintTest, CorruptRunToTheNextLineEnd) {
    EXPECT_EQ(Convert({0xFF, 'a', 'b', 0x02, 0x0F, 'c'}),
              kNotice + "1 skipped 4 chars]\\cb1\\cf2\\par\\pard c");
    EXPECT_EQ(converter.skips.Lines(),
              (std::vector<std::u16string>{u"Skip#1: 4 chars", u"ab\u0002\u000F", u""}));
    EXPECT_TRUE(converter.skips.Visible());
    EXPECT_TRUE(converter.lineKinds.empty());  // the run's line end makes no gutter line
}

// Without a line end the run takes the rest of the input. The notice then reads "until end of
// document" with two blanks, while the list still counts the one byte taken.
TEST_F(OverprintTest, CorruptRunToTheEndOfTheInput) {
    EXPECT_EQ(Convert({0xFF, 'a'}), kNotice + "1 skipped  until end of document]\\cb1\\cf2\\par\\pard");
    EXPECT_EQ(converter.skips.Lines(), (std::vector<std::u16string>{u"Skip#1: 1 chars", u"a", u""}));
}

// A line-end byte takes the next byte as its partner without testing it, so 0x02 with b is no line
// end. In the second call the run is a 0x0B 0xFF b 0x02 0x0F, 6 chars, and it is numbered 2
// because the first call's entry is still listed.
TEST_F(OverprintTest, CorruptRunPartnerIsNotTestedAgain) {
    // The b after 0x02 is its partner, not 0x0F: the run goes on to 0x0B 0x0F.
    EXPECT_EQ(Convert({0xFF, 'a', 0x02, 'b', 0x0B, 0x0F, 'z'}),
              kNotice + "1 skipped 5 chars]\\cb1\\cf2\\par\\pard z");
    // The end mark's 0xFF as a partner does not end the run either.
    EXPECT_EQ(Convert({0xFF, 'a', 0x0B, 0xFF, 'b', 0x02, 0x0F, 'z'}),
              kNotice + "2 skipped 6 chars]\\cb1\\cf2\\par\\pard z");
}

// 0x09 sets centring before the run, and the run's end must leave CentreFlag set.
TEST_F(OverprintTest, CorruptRunDoesNotTrimFillOrClearAlignment) {
    Convert({0x09, 0xFF, 'a', 0x02, 0x0F});
    EXPECT_TRUE(converter.State.CentreFlag);
}

// The skip list lives in the converter across conversions. A notice's number is one more than the
// Skip# tags already listed. A second conversion of the same stream finds both texts listed and
// adds nothing, so both notices carry 3. After Clear the list is hidden and numbering starts again
// at 1.
TEST_F(OverprintTest, SecondConversionAddsNoEntryAndCountsOn) {
    StreamBuilder s;
    s.Text(u"ok").Corrupt({'a', 'b', 0x02, 0x0F}).Text(u"x").Corrupt({'q', 0x0B, 0x0F}).End();
    const std::string first = Convert(s);
    EXPECT_NE(first.find(kNotice + "1 skipped 4 chars]"), std::string::npos);
    EXPECT_NE(first.find(kNotice + "2 skipped 3 chars]"), std::string::npos);
    const std::vector<std::u16string> listed = converter.skips.Lines();
    ASSERT_EQ(listed.size(), 6u);
    EXPECT_EQ(listed[3], u"Skip#2: 3 chars");

    const std::string second = Convert(s);
    EXPECT_EQ(converter.skips.Lines(), listed);
    EXPECT_NE(second.find(kNotice + "3 skipped 4 chars]"), std::string::npos);
    EXPECT_NE(second.find(kNotice + "3 skipped 3 chars]"), std::string::npos);

    converter.skips.Clear();
    EXPECT_FALSE(converter.skips.Visible());
    EXPECT_NE(Convert(s).find(kNotice + "1 skipped 4 chars]"), std::string::npos);
}

TEST_F(OverprintTest, SecondConversionOfOneRunCarriesNumberTwo) {
    const std::vector<std::uint8_t> bytes{0xFF, 'a', 'b', 0x02, 0x0F, 'c'};
    Convert(bytes);
    EXPECT_EQ(Convert(bytes), kNotice + "2 skipped 4 chars]\\cb1\\cf2\\par\\pard c");
    EXPECT_EQ(converter.skips.Lines().size(), 3u);
}

// Skipcount counts every "Skip#" in the list's lines, headings and skipped texts alike, so one
// entry whose text holds the tag twice counts 3. The count is eight bits, so 303 wraps to 47.
TEST_F(OverprintTest, SkipCountIsEightBitsAndCountsSkipTagsInTheText) {
    SkipList list;
    list.SkipMemo(1, u"Skip#Skip#");  // the skipped text holds the tag twice
    EXPECT_EQ(list.Skipcount(), 3);
    for (int i = 0; i < 300; ++i) list.SkipMemo(9, u"run " + U16(std::to_string(i)) + u";");
    EXPECT_EQ(list.Skipcount(), static_cast<std::uint8_t>(303));
    EXPECT_EQ(list.Lines().size(), 301u * 3u);
}

// SkipMemo drops a text found anywhere in the list, inside an earlier text, a heading line or
// across two lines. Only "xyz" is new, and it is added as entry 5.
TEST_F(OverprintTest, SkipMemoDropsTextFoundAnywhereInTheList) {
    SkipList list;
    list.SkipMemo(1, u"abc");
    list.SkipMemo(2, u"b");            // inside an earlier text
    list.SkipMemo(3, u"chars");        // inside a heading line
    list.SkipMemo(4, u"chars\r\nabc"); // across two lines
    EXPECT_EQ(list.Lines(), (std::vector<std::u16string>{u"Skip#1: 3 chars", u"abc", u""}));
    list.SkipMemo(5, u"xyz");
    EXPECT_EQ(list.Lines().size(), 6u);
    EXPECT_EQ(list.Lines()[3], u"Skip#5: 3 chars");
}

// Skipped bytes are decoded through the code page like text, so 0x80 and 0xE4 come back as € and
// ä. The control bytes 0x02 and 0x0F stay as they are.
TEST_F(OverprintTest, SkippedBytesGoThroughTheCodePage) {
    Convert({0xFF, 0x80, 0xE4, 0x02, 0x0F});
    ASSERT_EQ(converter.skips.Lines().size(), 3u);
    EXPECT_EQ(converter.skips.Lines()[1], u"\u20AC\u00E4\u0002\u000F");
}

}  // namespace
}  // namespace wp1

namespace wp1::test {
namespace {

class CorruptRunEndTest : public ConvertFixture {};

// A line-end byte whose partner is the last byte of the input: the run ends
// with the input, and nothing past the end is taken into the skipped text.
TEST_F(CorruptRunEndTest, PartnerAsLastByteEndsTheRunWithoutAPhantomByte) {
    // The partner 'b' of 0x02 is the last input byte. The notice reports the end of the document,
    // while the list counts 3 chars, a 0x02 b, with nothing read past the end.
    const std::string out = Convert({0xFF, 'a', 0x02, 'b'});
    EXPECT_TRUE(out.ends_with("[corrupt text #1 skipped  until end of document]\\cb1\\cf2\\par\\pard")) << out;
    const auto& lines = converter.skips.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], u"Skip#1: 3 chars");
    EXPECT_EQ(lines[1], u"a\u0002b");
}

}  // namespace
}  // namespace wp1::test
