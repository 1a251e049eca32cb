// The display RTF: the eight lines around a converted body, and the screen font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/DisplayRtf.h"

namespace wp1 {
namespace {

// With default FontNames and the non-paper look, font 0 carries \fs20 and the last line wraps the
// body in a group that selects font 0, background colour 1 and foreground colour 2 (black and
// yellow in the colour table above), then closes the document.
TEST(DisplayRtf, EightLinesWithTheFormsFonts) {
    const std::vector<std::u16string> lines = DisplayRtfLines(u"\\pard Text\\par", FontNames{}, false);
    const std::vector<std::u16string> expected = {
        u"{\\rtf1\\deflang1025\\ansi\\ansicpg1252\\uc1\\fcs0 ",
        u"{\\fonttbl{\\f0\\fbidi \\fmodern\\fcharset0\\fprq1\\fs20 Lucida Sans Typewriter;",
        u"\\f1\\fbidi \\fmodern\\fcharset0\\fprq1 Lucida Sans Typewriter;",
        u"\\f2\\fbidi \\fmodern\\fcharset0\\fprq1 LM Mono 10;",
        u"\\f3\\fbidi \\fmodern\\fcharset0\\fprq1 LM Mono Light Cond 10;",
        u"}}",
        u"{\\colortbl \\red255\\green0\\blue0;\\red0\\green0\\blue0;\\red255\\green255\\blue0;\\red255\\green255\\blue255;}",
        u"{\\f0\\fs20\\cb1\\cf2 \\pard Text\\par}\\par}",
    };
    EXPECT_EQ(lines, expected);
}

// The paper look selects font 1 with background colour 3 and foreground colour 1 (white and black
// in the table). An empty body still gives all eight lines, with only the blank after the control
// words inside the group.
TEST(DisplayRtf, PaperLookAndEmptyBody) {
    const std::vector<std::u16string> lines = DisplayRtfLines(u"", FontNames{}, true);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[7], u"{\\f1\\fs20\\cb3\\cf1 }\\par}");
    EXPECT_EQ(DisplayRtfLines(u"", FontNames{}, false)[7], u"{\\f0\\fs20\\cb1\\cf2 }\\par}");
}

// Each screenFontItem from 0 to 3 picks the name that font 0 carries: item 0 gives the default
// name, and items 1 to 3 give f10, f12 and f15.
TEST(DisplayRtf, ScreenFontItems) {
    FontNames fonts;
    fonts.f10 = u"Ten";
    fonts.f12 = u"Twelve";
    fonts.f15 = u"Fifteen";
    const char16_t* names[] = {u"Lucida Sans Typewriter", u"Ten", u"Twelve", u"Fifteen"};
    for (int item = 0; item < 4; ++item) {
        fonts.screenFontItem = item;
        EXPECT_EQ(fonts.ScreenFontName(), names[item]);
        EXPECT_EQ(DisplayRtfLines(u"", fonts, false)[1],
                  u"{\\fonttbl{\\f0\\fbidi \\fmodern\\fcharset0\\fprq1\\fs20 " + std::u16string(names[item]) + u";");
    }
    // With item 1, fonts 0 and 1 carry the same name.
    fonts.screenFontItem = 1;
    const auto lines = DisplayRtfLines(u"", fonts, false);
    EXPECT_TRUE(lines[1].ends_with(u" Ten;"));
    EXPECT_TRUE(lines[2].ends_with(u" Ten;"));
}

// DisplayRtf puts CR LF after every line, the last one included. The body's characters above ASCII
// appear unchanged in the result rather than as RTF escapes.
TEST(DisplayRtf, JoinedWithCrLfAndNonAsciiBodyKept) {
    const std::u16string body = u"\u00C4\u00B7\u00A4\u00D8";
    const std::u16string rtf = DisplayRtf(body, FontNames{}, false);
    std::u16string joined;
    for (const auto& l : DisplayRtfLines(body, FontNames{}, false)) joined += l + u"\r\n";
    EXPECT_EQ(rtf, joined);
    EXPECT_NE(rtf.find(body), std::u16string::npos);
}

}  // namespace
}  // namespace wp1
