#include <gtest/gtest.h>

#include <string>

#include "view/ScreenStatus.h"

namespace wp1 {
namespace {

struct StatusCase {
    std::u16string name;
    int line, column;
    std::u16string expected;
};

TEST(ScreenStatus, StatusLineNamesDocumentAndCaret) {
    const StatusCase cases[] = {
        {u"", 0, 0, u"  NAME:*NEU.DOK          SEI.:1        ZEI.:1          POS:1    "},
        {u"BRIEF   ", 11, 4, u"  NAME:BRIEF             SEI.:1        ZEI.:12          POS:5    "},
        {u"%d", 0, 0, u"  NAME:%d          SEI.:1        ZEI.:1          POS:1    "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusLine(kStatusHint, c.name, GutterPlace{static_cast<unsigned>(c.line + 1), 1}, c.column), c.expected)
            << std::string(c.name.begin(), c.name.end());
}

TEST(ScreenStatus, StatusLineIsCutTo255Characters) {
    const std::u16string longName(400, u'X');
    const std::u16string s = StatusLine(kStatusHint, longName, GutterPlace{1, 1}, 0);
    EXPECT_EQ(s.size(), 255u);
    EXPECT_EQ(s.substr(0, 7), u"  NAME:");
}

TEST(ScreenStatus, FormatLeavesUnfilledPlaceholders) {
    const int n[] = {7};
    EXPECT_EQ(FormatStatus(u"%s %d %d 100%%", u"A", n, 1), u"A 7 %d 100%");
    EXPECT_EQ(FormatStatus(u"%s and %s", u"A", nullptr, 0), u"A and %s");
    EXPECT_EQ(FormatStatus(u"end %", u"", nullptr, 0), u"end %");
}

TEST(ScreenStatus, CursorMarkAndRulerStandOneInchApart) {
    // Cpi 10, W 9: the mark for column 0 is 90 pixels right of the ruler,
    // and the ruler 90 pixels left of the text.
    EXPECT_EQ(RulerLeft(300, 10, 9), 210);
    EXPECT_EQ(CursorMarkLeft(0, 10, 9, 210), 300);
    EXPECT_EQ(CursorMarkLeft(5, 12, 8, 100), 100 + 17 * 8);
    EXPECT_EQ(RulerLeft(20, 0, 9), 20);
}

// Page and line of a screen line as the gutter numbers them: a page break's
// line ("00 ------") starts the next page, whose lines count from 1 again;
// lines beyond the gutter go on counting; no gutter: the line's index + 1.
TEST(ScreenStatus, PlacesFollowTheGuttersPageBreaks) {
    DocumentConversion c;
    c.lineKinds = {u"01 F", u"02 ~", u"03 z", u"00 ------", u"01 ~", u"02 R", u"00 ------", u"01 ~"};
    struct Case {
        std::size_t line;
        unsigned page, number;
    };
    const Case cases[] = {{0, 1, 1}, {2, 1, 3}, {3, 2, 0}, {4, 2, 1}, {5, 2, 2}, {6, 3, 0}, {7, 3, 1}, {9, 3, 3}};
    for (const auto& k : cases) {
        const GutterPlace p = PlaceOfScreenLine(c, k.line);
        EXPECT_EQ(p.page, k.page) << k.line;
        EXPECT_EQ(p.number, k.number) << k.line;
    }
    EXPECT_EQ(StatusLine(kStatusHint, u"BRIEF", PlaceOfScreenLine(c, 5), 3),
              u"  NAME:BRIEF          SEI.:2        ZEI.:2          POS:4    ");
    const DocumentConversion none;
    EXPECT_EQ(PlaceOfScreenLine(none, 11).number, 12u);
    EXPECT_EQ(PlaceOfScreenLine(none, 11).page, 1u);
    // A page break as the very first line starts no new page.
    c.lineKinds = {u"00 ------", u"01 ~"};
    EXPECT_EQ(PlaceOfScreenLine(c, 1).page, 1u);
}

TEST(ScreenStatus, GutterLineClampsToTheGutter) {
    EXPECT_EQ(GutterLine(3, 10), 3u);
    EXPECT_EQ(GutterLine(12, 10), 9u);
    EXPECT_EQ(GutterLine(0, 0), 0u);
    EXPECT_EQ(GutterLine(5, 0), 0u);
}

}  // namespace
}  // namespace wp1
