// The conversion routine: main loop, end mark, gutters, paragraphs, format
// records, stop-code italics and the status line.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "convert/WP1convert.h"
#include "base/wbasic.h"
#include "support/StreamBuilder.h"
#include "test_convert_fixture.h"

namespace wp1 {
namespace {

using test::ConvertFixture;
using test::StreamBuilder;

// Checks the converter through the fixture's Convert helper, which feeds it raw bytes or a
// StreamBuilder's stream and returns the output as narrow text. Each test reads the output
// together with the converter's public fields: the gutter lists lineKinds and lineNumbers, the
// statusLine and lineKindWidth, the typing State and the StopItalicOpen flag. One converter serves
// every Convert call in a test, so state set by one call, such as an open italic group, the
// keyboard or the spacing, carries into the next. The parameterized FormatRecordTest runs single
// format records through the same fixture.
class ConvertTest : public ConvertFixture {};

TEST_F(ConvertTest, EndMarkEndsTheConversion) {
    // The bytes 0x0B 0xFF end the text with \par, and anything after them is never read.
    EXPECT_EQ(Convert({'H', 'i', 0x0B, 0xFF}), "Hi\\par");
    EXPECT_EQ(Convert({'H', 'i', 0x0B, 0xFF, 'x', 'y'}), "Hi\\par");
    EXPECT_EQ(Convert({'H', 'i', 0x0B}), "Hi\\par");  // the read past the end gives 0xFF
}

// A leading 0x00 returns at once, so the status line, the gutter width and both gutter lists keep
// what the test put in them.
TEST_F(ConvertTest, FirstByteZeroGivesEmptyResultWithoutEndSteps) {
    converter.statusLine = u"unchanged";
    converter.lineKindWidth = 7;
    converter.lineKinds.push_back(u"01 ~");
    EXPECT_EQ(Convert({0x00, 'a', 0x0F}), "");
    EXPECT_EQ(converter.statusLine, u"unchanged");
    EXPECT_EQ(converter.lineKindWidth, 7);
    EXPECT_EQ(converter.lineKinds, std::vector<std::u16string>{u"01 ~"});
    EXPECT_TRUE(converter.lineNumbers.empty());
    // Anywhere else 0x00 produces nothing and the conversion goes on.
    EXPECT_EQ(Convert({'a', 0x00, 'b'}), "ab");
    EXPECT_NE(converter.statusLine, u"unchanged");
}

// Five line starts are numbered 01 to 05, and the page break adds a "00 ------" line before
// counting restarts at 01; only the fifth line and the break show a number, the rest show ":".
TEST_F(ConvertTest, GutterNumbersLinesAndRestartsAtPageBreak) {
    StreamBuilder s;
    for (int i = 0; i < 5; ++i) s.LineStart();
    s.PageBreak().LineStart();
    Convert(s);
    EXPECT_EQ(converter.lineKinds, (std::vector<std::u16string>{u"01 ~", u"02 ~", u"03 ~", u"04 ~", u"05 ~",
                                                               u"00 ------", u"01 ~"}));
    EXPECT_EQ(converter.lineNumbers, (std::vector<std::u16string>{u":", u":", u":", u":", u"05", u"00", u":"}));
}

// Each line's kind letter comes from the code that started it: z for centred, R for right-aligned
// and ~ for the indented line and the soft break.
TEST_F(ConvertTest, GutterLineKindsOfCentredRightAndIndentedLines) {
    StreamBuilder s;
    s.Centre().Text(u"a").Right().Text(u"b").Indent().SoftBreak();
    Convert(s);
    EXPECT_EQ(converter.lineKinds, (std::vector<std::u16string>{u"01 z", u"02 R", u"03 ~", u"04 ~"}));
}

// 257 line starts: the count runs 01 to 255 with no padding past two digits (100), then wraps to
// 00 and 01; the wrapped 00 also shows its number.
TEST_F(ConvertTest, GutterCounterIsEightBitsWide) {
    StreamBuilder s;
    for (int i = 0; i < 257; ++i) s.LineStart();
    Convert(s);
    ASSERT_EQ(converter.lineKinds.size(), 257u);
    EXPECT_EQ(converter.lineKinds[99], u"100 ~");
    EXPECT_EQ(converter.lineKinds[254], u"255 ~");
    EXPECT_EQ(converter.lineKinds[255], u"00 ~");
    EXPECT_EQ(converter.lineNumbers[255], u"00");
    EXPECT_EQ(converter.lineKinds[256], u"01 ~");
}

// A format record appends F to the gutter line already written, not to a new one.
TEST_F(ConvertTest, FormatRecordMarksTheLastGutterLine) {
    StreamBuilder s;
    s.LineStart().Format(10, 70, 24, 1, 0, {5, 20});
    Convert(s);
    EXPECT_EQ(converter.lineKinds, std::vector<std::u16string>{u"01 ~F"});
    EXPECT_EQ(converter.lineNumbers, std::vector<std::u16string>{u":"});

    converter.ClearGutters();
    Convert(StreamBuilder().Format(10, 70, 24, 1, 0).LineStart());
    EXPECT_EQ(converter.lineKinds, std::vector<std::u16string>{u"01 ~"});  // nothing to mark on an empty gutter
}

TEST_F(ConvertTest, FormatRecordExample) {
    // Worked record: width 24 gives 10 cpi, so one character is 1440/10 = 144 twips; margins 10
    // and 70 give 1440 and 10080, and tabs 5 and 20 give 720 and 2880. Spacing byte 1 gives
    // \sl240, and the two-byte tab list ends at the zero before 0xF2.
    const std::string out = Convert({0xF1, 10, 0, 70, 0, 24, 1, 0, 5, 0, 20, 0, 0xF2, 'x'});
    EXPECT_EQ(out, "\\pard\\margl1440\\margr10080\\sl240\\slmult1 \\tx720\\tx2880 x");  // the blank ends "\\tx2880" for readers
    EXPECT_EQ(converter.State.Cpi, 10);
    EXPECT_EQ(converter.State.LineSpacing, 1.0);
    EXPECT_EQ(converter.State.TabStops[1], 5);
    EXPECT_EQ(converter.State.TabStops[2], 20);
    EXPECT_EQ(converter.State.TabStops[3], 0);
}

// One format record with what it must write and the Cpi, LineSpacing and JustifyFlag it must leave
// behind.
struct FormatCase {
    const char* name;
    std::vector<std::uint8_t> record;  // after 0xF1
    const char* expected;
    std::uint8_t cpi;
    double spacing;  // LineSpacing afterwards (starts at 0)
    bool justify;
};

// Cases print as their name, so the test names stay the same from run to run.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatRecordTest : public ConvertFixture, public ::testing::WithParamInterface<FormatCase> {};

// The record bytes follow an added 0xF1 so that each case holds only the record's body.
TEST_P(FormatRecordTest, Output) {
    const FormatCase& c = GetParam();
    std::vector<std::uint8_t> bytes{0xF1};
    bytes.insert(bytes.end(), c.record.begin(), c.record.end());
    EXPECT_EQ(Convert(bytes), c.expected);
    EXPECT_EQ(converter.State.Cpi, c.cpi);
    EXPECT_EQ(converter.State.LineSpacing, c.spacing);
    EXPECT_EQ(converter.State.JustifyFlag, c.justify);
}

// The Elite case works out as 240/20 = 12 cpi and 120 twips per character, so margins 1 and 2 give
// 120 and 240; in the Micro case the left margin 0x0100 = 256 times 96 twips gives 24576. Spacing
// byte 3 means 1.5 (\sl360), and 0 writes no \sl and keeps 0.0. In the CutShort case 0xFFFF times
// 144 gives 9437040.
INSTANTIATE_TEST_SUITE_P(
    Records, FormatRecordTest,
    ::testing::Values(
        FormatCase{"Pica", {10, 0, 70, 0, 24, 1, 0, 5, 0, 20, 0, 0xF2},
                   "\\pard\\margl1440\\margr10080\\sl240\\slmult1 \\tx720\\tx2880", 10, 1.0, false},
        FormatCase{"EliteDoubleJustified", {1, 0, 2, 0, 20, 2, 1, 0xF2},
                   "\\pard\\margl120\\margr240\\sl480\\slmult1 \\qj ", 12, 2.0, true},
        FormatCase{"MicroOneAndAHalf", {0, 1, 0, 0, 16, 3, 0, 0xF2}, "\\pard\\margl24576\\margr0\\sl360\\slmult1 ",
                   15, 1.5, false},
        FormatCase{"SpacingZeroUnchanged", {0, 0, 0, 0, 24, 0, 0, 0xF2}, "\\pard\\margl0\\margr0", 10, 0.0, false},
        FormatCase{"TenTabsNeedNoTerminator",
                   {0, 0, 0, 0, 24, 9, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0, 'x'},
                   "\\pard\\margl0\\margr0\\tx144\\tx288\\tx432\\tx576\\tx720\\tx864\\tx1008\\tx1152\\tx1296\\tx1440",
                   10, 0.0, false},
        // Cut short: the reads past the end give 0xFF, so ten tab stops of 0xFFFF.
        FormatCase{"CutShort", {0, 0, 0, 0, 24},
                   "\\pard\\margl0\\margr0\\tx9437040\\tx9437040\\tx9437040\\tx9437040\\tx9437040\\tx9437040"
                   "\\tx9437040\\tx9437040\\tx9437040\\tx9437040",
                   10, 0.0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The results match 240 divided by the width, rounded down (18 gives 13); width 0 gives 10 and
// width 255 gives 1 rather than 0.
TEST_F(ConvertTest, WidthToCpi) {
    EXPECT_EQ(WidthToCpi(16), 15);
    EXPECT_EQ(WidthToCpi(20), 12);
    EXPECT_EQ(WidthToCpi(24), 10);
    EXPECT_EQ(WidthToCpi(0), 10);
    EXPECT_EQ(WidthToCpi(12), 20);
    EXPECT_EQ(WidthToCpi(18), 13);  // 13.33
    EXPECT_EQ(WidthToCpi(1), 240);
    EXPECT_EQ(WidthToCpi(255), 1);
}

TEST_F(ConvertTest, JustifiedLineBreaksRepeatTheAlignment) {
    StreamBuilder s;
    s.Format(0, 0, 24, 0, 1).Text(u"a").SoftBreak().Text(u"b").ParagraphEnd().Text(u"c").SoftBreak();
    // Within the justified paragraph the soft break writes \qj again before "b", but after \par
    // the line "c" gets none.
    EXPECT_EQ(Convert(s), "\\pard\\margl0\\margr0\\qj a\\line \\qj b\\par c\\line ");
}

TEST_F(ConvertTest, StopCodeItalicsClosedAtTheEndWhenOptionOn) {
    // With the option on, 0x0C opens {\i and the end steps close the group; a second 0x0C closes
    // it itself, so "c" is upright.
    EXPECT_EQ(Convert({'a', 0x0C, 'b'}), "a{\\i b}");
    EXPECT_FALSE(converter.StopItalicOpen);
    EXPECT_EQ(Convert({'a', 0x0C, 'b', 0x0C, 'c'}), "a{\\i b}c");
}

TEST_F(ConvertTest, StopCodeItalicsStayOpenWhenOptionOffAtTheEnd) {
    EXPECT_EQ(Convert({'a', 0x0C, 'b'}), "a{\\i b}");

    converter.StopItalicOpen = true;  // left open by an earlier call
    options.stopItalic = false;
    // With the option off, 0x0C writes the character \'d7, and the group left open stays open past
    // the end.
    EXPECT_EQ(Convert({'b', 0x0C}), "b\\'d7");
    EXPECT_TRUE(converter.StopItalicOpen);
    options.stopItalic = true;
    // Turned back on, the first 0x0C closes the group that the earlier call opened.
    EXPECT_EQ(Convert({'c', 0x0C, 'd'}), "c}d");
    EXPECT_FALSE(converter.StopItalicOpen);
}

TEST_F(ConvertTest, NestedCallsShareTheItalicGroup) {
    // The superscript's own end steps close the group that its byte opened.
    EXPECT_EQ(Convert({0xFB, 0x0C, 'x'}), "\\super {\\i }\\nosupersub x");
    converter.StopItalicOpen = true;
    EXPECT_EQ(Convert({'a', 0xFB, 'b'}), "a\\super b}\\nosupersub ");
}

// Each 0x0F writes \pard and a gutter line; the nested call's line is numbered 01 by its own
// count, while the outer count stood at 02.
TEST_F(ConvertTest, NestedCallsWriteTheGuttersWithTheirOwnCounter) {
    EXPECT_EQ(Convert({0x0F, 0x0F, 0xFB, 0x0F}), "\\pard \\pard \\super \\pard \\nosupersub ");
    EXPECT_EQ(converter.lineKinds, (std::vector<std::u16string>{u"01 ~", u"02 ~", u"01 ~"}));
}

// Counts how often the conversion asks for each option.
class CountingHost final : public ConverterHost {
public:
    // The comma expression counts the question first and then returns the answer; the counters are
    // mutable because the host's methods are const.
    bool ShowBlanks() const override { return ++blanks, showBlanks; }
    std::u16string BlankMark() const override { return u"_"; }
    bool ShowSpaces() const override { return false; }
    std::u16string SpaceMark() const override { return u""; }
    bool StopItalic() const override { return ++stops, true; }
    std::vector<std::u16string> OwnDefinitions() const override { return {}; }

    bool showBlanks = false;
    mutable int blanks = 0;
    mutable int stops = 0;
};

// Only the stop code's question and the end steps' question reach StopItalic, two in all, so the
// option is asked for at the moment it is used.
TEST(ConvertOptions, AreAskedForAtEveryUse) {
    CountingHost host;
    WP1convert converter(host);
    EXPECT_EQ(U16ToUtf8(converter.ConvertText(std::vector<std::uint8_t>{'a', 0x20, 'b', 0x20, 0x0C})), "a b {\\i }");
    EXPECT_GE(host.blanks, 1);
    EXPECT_EQ(host.stops, 2);  // the stop code and the end steps
    host.showBlanks = true;  // seen by the very next conversion
    // No reset is needed: the very next conversion sees the changed answer.
    EXPECT_EQ(U16ToUtf8(converter.ConvertText(std::vector<std::uint8_t>{'a', 0x20})), "a_");
}

TEST_F(ConvertTest, StatusLine) {
    Convert({'a'});
    EXPECT_EQ(converter.statusLine, u"  TLG.: 0   Z.ABSTAND:0.0   KB:I");  // no keyboard code yet: the first
    EXPECT_EQ(converter.lineKindWidth, 1);
    // 0x06 selects keyboard I, and the record sets 15 cpi and spacing 1.5, which the line shows as
    // TLG.:15 and Z.ABSTAND:1.5; the gutter width then reads 121.
    Convert({0x06, 0xF1, 0, 0, 0, 0, 16, 3, 0, 0xF2});
    EXPECT_EQ(converter.statusLine, u"  TLG.:15   Z.ABSTAND:1.5   KB:I");
    EXPECT_EQ(converter.lineKindWidth, 121);
    // 0x08 selects keyboard III, turns on AdvancedChars and, at 10 cpi with double spacing, gives
    // width 81.
    Convert({0x08, 0xF1, 0, 0, 0, 0, 24, 2, 0, 0xF2});
    EXPECT_EQ(converter.statusLine, u"  TLG.:10   Z.ABSTAND:2.0   KB:III");
    EXPECT_EQ(converter.lineKindWidth, 81);
    EXPECT_TRUE(converter.State.AdvancedChars);
    // The state outlives the call: no keyboard code keeps the last keyboard.
    Convert({0x07});
    EXPECT_EQ(converter.statusLine, u"  TLG.:10   Z.ABSTAND:2.0   KB:II");
    Convert({'x'});
    EXPECT_EQ(converter.statusLine, u"  TLG.:10   Z.ABSTAND:2.0   KB:II");
    EXPECT_TRUE(converter.State.AdvancedChars);
}

TEST_F(ConvertTest, StatusLineSpacingZeroBeforeAnyRecordSetsIt) {
    // A first record with spacing byte 0 leaves spacing at its starting 0.0, which the status line
    // shows as such.
    Convert({0xF1, 0, 0, 0, 0, 24, 0, 0, 0xF2});
    EXPECT_EQ(converter.statusLine, u"  TLG.:10   Z.ABSTAND:0.0   KB:I");
}

TEST_F(ConvertTest, LineEndPrefixCountsHardSpaces) {
    // After 0x0B, 0x03 and the byte after it give the number of hard spaces written before \par;
    // with a count of 0 the conversion goes on to "y" and writes no \par.
    EXPECT_EQ(Convert({'x', 0x0B, 0x03, 0x02}), "x\\~\\~\\par");
    EXPECT_EQ(Convert({'x', 0x0B, 0x03, 0x00, 'y'}), "xy");
    // The count byte is the one after the next; cut off, it reads as 0xFF.
    EXPECT_EQ(Convert({0x0B, 0x03}).size(), 255u * 2u);
}

// 70000 bytes put the final "Z" past any 16-bit index; the output is the 70000 letters, "Z" and
// the four characters of \par.
TEST_F(ConvertTest, StreamsLongerThan65535BytesAreReadWhole) {
    StreamBuilder s;
    for (int i = 0; i < 70000; ++i) s.Text(u"a");
    s.Text(u"Z").End();
    const std::string out = Convert(s);
    ASSERT_EQ(out.size(), 70000u + 1u + 4u);
    EXPECT_EQ(out.substr(out.size() - 5), "Z\\par");
}

TEST_F(ConvertTest, LastIndexLimitsTheInput) {
    const std::vector<std::uint8_t> bytes{'a', 'b', 'c', 'd'};
    // The second argument is the last index read, inclusive: 1 covers "ab".
    EXPECT_EQ(U16ToUtf8(converter.ConvertText(bytes, 1)), "ab");
    EXPECT_EQ(U16ToUtf8(converter.ConvertText(bytes, 99)), "abcd");  // never past the span
    EXPECT_EQ(U16ToUtf8(converter.ConvertText(std::span<const std::uint8_t>())), "");
}

}  // namespace
}  // namespace wp1
