#include <gtest/gtest.h>

#include <string>
#include <utility>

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

// Page and line of a screen line are the typed page's (which numbers them as
// the gutter does, page breaks included); lines past the page's lines go on
// counting from the last, in the gutter's 8 bits; no lines: the index + 1.
TEST(ScreenStatus, PlacesAreTheTypedPagesLines) {
    DocumentConversion c;
    const std::pair<unsigned, unsigned> model[] = {{1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}};
    for (const auto& [page, number] : model) {
        TypedLine line;
        line.page = page;
        line.number = number;
        c.page.text.lines.push_back(line);
    }
    struct Case {
        std::size_t line;
        unsigned page, number;
    };
    const Case cases[] = {{0, 1, 1}, {2, 1, 3}, {3, 2, 0}, {5, 2, 2}, {7, 3, 1}, {9, 3, 3}};
    for (const auto& k : cases) {
        const GutterPlace p = PlaceOfScreenLine(c, k.line);
        EXPECT_EQ(p.page, k.page) << k.line;
        EXPECT_EQ(p.number, k.number) << k.line;
    }
    EXPECT_EQ(StatusLine(kStatusHint, u"BRIEF", PlaceOfScreenLine(c, 5), 3),
              u"  NAME:BRIEF          SEI.:2        ZEI.:2          POS:4    ");
    c.page.text.lines.back().number = 255;
    EXPECT_EQ(PlaceOfScreenLine(c, 8).number, 0u);
    const DocumentConversion none;
    EXPECT_EQ(PlaceOfScreenLine(none, 11).number, 12u);
    EXPECT_EQ(PlaceOfScreenLine(none, 11).page, 1u);
}

TEST(ScreenStatus, GutterLineClampsToTheGutter) {
    EXPECT_EQ(GutterLine(3, 10), 3u);
    EXPECT_EQ(GutterLine(12, 10), 9u);
    EXPECT_EQ(GutterLine(0, 0), 0u);
    EXPECT_EQ(GutterLine(5, 0), 0u);
}

}  // namespace
}  // namespace wp1
