// The rich-text layer: RTF reader, RTF writer and plain-text lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/wbasic.h"
#include "view/DisplayRtf.h"
#include "view/PlainText.h"
#include "support/RtfReader.h"
#include "view/RtfWriter.h"

namespace wp1 {
namespace {

// A converted body wrapped in the display RTF (screen look), then read.
RichDocument ReadDisplay(std::u16string_view body) { return ReadRtf(DisplayRtf(body, FontNames{}, false)); }

std::u16string Join(const std::vector<std::u16string>& lines) {
    std::u16string out;
    for (const auto& l : lines) out += l + u"\r\n";
    return out;
}

// A compact picture of the paragraphs: "[layout]{format|text}..." per paragraph,
// paragraphs separated by " / ". Formats are given relative to the display
// frame's screen look (font 0, size 20, colours 2 on 1); VT shows as "\v".
std::string Dump(const std::vector<Paragraph>& paragraphs) {
    std::string out;
    for (const Paragraph& p : paragraphs) {
        if (!out.empty()) out += " / ";
        const ParagraphFormat& f = p.format;
        out += "[";
        out += "LCRJ"[static_cast<int>(f.alignment)];
        if (f.leftIndentTwips) out += " li" + std::to_string(f.leftIndentTwips);
        if (f.lineSpacing) out += " sl" + std::to_string(f.lineSpacing);
        if (f.lineSpacingMultiple) out += " mult";
        for (std::size_t i = 0; i < f.tabStopsTwips.size(); ++i)
            out += std::string(f.tabStopsDecimal[i] ? " dec" : " tx") + std::to_string(f.tabStopsTwips[i]);
        if (f.marginLeftTwips >= 0 || f.marginRightTwips >= 0)
            out += " m" + std::to_string(f.marginLeftTwips) + "/" + std::to_string(f.marginRightTwips);
        if (f.pageBreak) out += " page";
        out += "]";
        for (const Run& r : p.runs) {
            const CharFormat& c = r.format;
            std::string fmt;
            if (c.bold) fmt += "b";
            if (c.italic) fmt += "i";
            if (c.underline) fmt += "u";
            if (c.vpos == VerticalPosition::Super) fmt += "^";
            if (c.vpos == VerticalPosition::Sub) fmt += "_";
            if (c.font != 0) fmt += "f" + std::to_string(c.font);
            if (c.sizeHalfPoints != 20) fmt += "s" + std::to_string(c.sizeHalfPoints);
            if (c.foreground != 2) fmt += "fg" + std::to_string(c.foreground);
            if (c.background != 1) fmt += "bg" + std::to_string(c.background);
            if (c.codePage) fmt += "cp" + std::to_string(c.codePage);
            std::string text = U16ToUtf8(r.text);
            std::string shown;
            for (char ch : text) shown += ch == '\v' ? std::string("\\v") : std::string(1, ch);
            out += "{" + fmt + "|" + shown + "}";
        }
    }
    return out;
}

struct ReadCase {
    const char16_t* body;
    const char* expected;  // Dump of the paragraphs
};

// Every control word the conversion writes, one small body each.
TEST(RtfReader, ControlWordsOfTheConversion) {
    const ReadCase cases[] = {
        {u"abc", "[L]{|abc}"},
        {u"", "[L]"},
        {u"\\pard a\\par\\pard b\\par", "[L]{|a} / [L]{|b} / [L]"},
        {u"\\pard \\qc T\\par", "[C]{|T} / [L]"},  // the frame's \par ends an empty paragraph
        {u"\\qr R\\par\\qj J\\par\\ql L", "[R]{|R} / [J]{|J} / [L]{|L}"},
        {u"\\pard \\qc a\\par b", "[C]{|a} / [C]{|b}"},  // layout lasts until \pard
        {u"\\pard\\li0 x", "[L]{|x}"},
        {u"\\pard\\li360 x", "[L li360]{|x}"},
        {u"\\pard\\margl1440\\margr10080\\sl240\\slmult1 \\tx720\\tx2880 a\\par\\pard b",
         "[L sl240 mult tx720 tx2880 m1440/10080]{|a} / [L]{|b}"},
        {u"\\pard\\sl480\\slmult1 a", "[L sl480 mult]{|a}"},
        {u"\\pard\\tx100\\tqdec\\tx200 a", "[L tx100 dec200]{|a}"},
        {u"a\\tqdec\\'20b", "[L]{|a b}"},  // a lone \tqdec: the blank stays
        {u"\\b fett\\b0  normal", "[L]{b|fett}{| normal}"},
        {u"\\ul u\\ul0 x\\ulnone y", "[L]{u|u}{|xy}"},
        {u"a{\\i kursiv}b", "[L]{|a}{i|kursiv}{|b}"},
        {u"a\\i x\\i0 y", "[L]{|a}{i|x}{|y}"},
        {u"x\\super 2\\nosupersub y\\sub 3\\nosupersub ", "[L]{|x}{^|2}{|y}{_|3}"},
        {u"\\cf0 rot\\cb1\\cf2 gelb", "[L]{fg0|rot}{|gelb}"},
        {u"\\b0\\ul0\\nosupersub\\cb1\\cf0 [corrupt text #1 skipped 4 chars]\\cb1\\cf2\\par\\pard",
         "[L]{fg0|[corrupt text #1 skipped 4 chars]} / [L]"},
        {u"a{\\f5\\uc1\\u-57069}b", "[L]{|a}{f5|\u2113}{|b}"},  // ℓ in the undeclared font 5
        {u"\\f1 x\\fs24 y", "[L]{f1|x}{f1s24|y}"},
        {u"\\cpg1253 {\\uc1\\u-56544}\\cpg1252 a", "[L]{cp1253|\u2320}{cp1252|a}"},
        {u"a\\~b\\_c", "[L]{|a\u00A0b\u2011c}"},
        {u"\\{x\\}\\\\", "[L]{|{x}\\}"},
        {u"Zeile1\\line Zeile2", "[L]{|Zeile1\\vZeile2}"},
        {u"a\\par\\*\\page\\pard b", "[L]{|a} / [L page] / [L]{|b}"},
        {u"a\\*\\page b", "[L page]{|a} / [L]{|b}"},
        {u"\\b x\\plain y", "[L]{b|x}{s24fg-1bg-1|y}"},
        {u"\\'c4\\'e4\\'46\\'a4\\'80", "[L]{|\u00C4\u00E4F\u00A4\u20AC}"},
        {u"\u00C4\u00B7\u00A4\u00D8\u00A7", "[L]{|\u00C4\u00B7\u00A4\u00D8\u00A7}"},  // plain non-ASCII
        {u"{\\uc1\\u-64591}", "[L]{|\u03B1}"},
        {u"\\uc1\\u-65161*x", "[L]{|\u0177x}"},  // the fallback "*" is skipped
        {u"\\u945?\\u8992?", "[L]{|\u03B1\u2320}"},
        {u"\\uc2\\u945 ab c", "[L]{|\u03B1 c}"},  // \uc2 skips two characters
        {u"\\uc1\\u945\\'3fx", "[L]{|\u03B1x}"},  // a hex escape is one fallback character
        {u"\\u70081 x", "[L]{|\u11C1}"},  // 70081 modulo 65536; x is the fallback
        {u"\\uc0\\u-1 x", "[L]{|\uFFFFx}"},
        {u"a\\unknownword b\\foo12 c", "[L]{|abc}"},
        {u"a{\\*\\shppict {\\pict 0102}}b{\\*\\bkmkstart x}c", "[L]{|abc}"},
        {u"a{\\headerr \\pard kopf\\par}b", "[L]{|ab}"},
        {u"a\\tab b", "[L]{|a\tb}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Dump(ReadDisplay(c.body).paragraphs), c.expected) << U16ToUtf8(c.body);
    }
}

TEST(RtfReader, DisplayFrameFontsAndColours) {
    FontNames fonts;
    fonts.f15 = u"Caf\u00E9 Mono";
    const RichDocument doc = ReadRtf(DisplayRtf(u"x", fonts, true));
    ASSERT_EQ(doc.fonts.size(), 4u);
    EXPECT_EQ(doc.fonts[0], (FontEntry{0, u"Lucida Sans Typewriter"}));
    EXPECT_EQ(doc.fonts[1], (FontEntry{1, u"Lucida Sans Typewriter"}));
    EXPECT_EQ(doc.fonts[2], (FontEntry{2, u"LM Mono 10"}));
    EXPECT_EQ(doc.fonts[3], (FontEntry{3, u"Caf\u00E9 Mono"}));
    const std::vector<RgbColor> colours = {{255, 0, 0}, {0, 0, 0}, {255, 255, 0}, {255, 255, 255}};
    EXPECT_EQ(doc.colors, colours);
    EXPECT_EQ(doc.defaultCodePage, 1252);
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    const CharFormat& paper = doc.paragraphs[0].runs.at(0).format;
    EXPECT_EQ(paper.font, 1);
    EXPECT_EQ(paper.background, 3);
    EXPECT_EQ(paper.foreground, 1);
}

TEST(RtfReader, HeaderAndFooterGroupsAreKeptApart) {
    const RichDocument doc = ReadRtf(
        u"{\\rtf1\\ansi{\\fonttbl{\\f0 A;}}\r\n{\\headerr \\ltrpar \\pard\\plain\\fs20 Kopf \\pgnstart1\\chpgn }\r\n"
        u"{\\footerr \\ltrpar \\pard\\plain\\fs20 Fuss}\r\n\\pard Text\\par\r\n}");
    ASSERT_EQ(doc.headersFooters.size(), 2u);
    EXPECT_EQ(doc.headersFooters[0].kind, u"headerr");
    EXPECT_EQ(PlainTextLines(doc.headersFooters[0].paragraphs), std::vector<std::u16string>{u"Kopf "});
    EXPECT_EQ(PlainTextLines(doc.headersFooters[1].paragraphs), std::vector<std::u16string>{u"Fuss"});
    EXPECT_EQ(PlainTextLines(doc), std::vector<std::u16string>{u"Text"});
}

TEST(RtfReader, BytesAreWindows1252) {
    const RichDocument doc = ReadRtfBytes("{\\rtf1 \xC4\\'e4\\u945?}");
    EXPECT_EQ(PlainTextLines(doc), std::vector<std::u16string>{u"\u00C4\u00E4\u03B1"});
}

// Damaged input: never a crash or a hang, and what can be read is read.
TEST(RtfReader, MalformedInputIsReadSafely) {
    struct Case {
        std::u16string rtf;
        std::vector<std::u16string> lines;
    };
    const std::u16string deep(100000, u'{');
    const std::u16string deepClosed = deep + u"x" + std::u16string(100000, u'}') + u"y";
    const Case cases[] = {
        {u"", {}},
        {u"{", {}},
        {u"}}}}a", {u"a"}},
        {u"{\\rtf1 abc", {u"abc"}},
        {u"{\\rtf1 a}b}c\\par}", {u"abc"}},  // stray closing braces: the text stays
        {u"a\\", {u"a"}},
        {u"a\\'", {u"a"}},
        {u"a\\'4", {u"a\u0004"}},
        {u"a\\'zz", {u"azz"}},
        {u"a\\u", {u"a"}},
        {u"a\\uc0\\u99999999999999999999999999 b", {u"a\uFFFFb"}},  // the number modulo 65536
        {u"\\fs-99999999999999999999 a\\li99999999999999 b", {u"ab"}},
        {u"\\uc99999\\u65 abcdefghijklmnopqrstuvwxyz", {u"Aqrstuvwxyz"}},  // at most 16 skipped
        {u"a{\\*\\unknown {nested} text} after", {u"a after"}},
        {u"a\\bin999999 xyz", {u"a"}},
        {u"{\\fonttbl{\\f0 Name", {}},
        {u"{\\colortbl\\red999;}x", {u"x"}},
        {deep, {}},
        {deepClosed, {u"xy"}},
        {u"\\u-64591\\u-64591", {u"\u03B1"}},  // the second \u is the first one's fallback
        {u"a\\*\\page", {u"a"}},
    };
    for (const auto& c : cases) {
        const RichDocument doc = ReadRtf(c.rtf);
        EXPECT_EQ(PlainTextLines(doc), c.lines) << U16ToUtf8(c.rtf.substr(0, 60));
        EXPECT_EQ(ReadRtfTextLines(c.rtf), c.lines) << U16ToUtf8(c.rtf.substr(0, 60));
        EXPECT_FALSE(doc.paragraphs.empty());
    }
}

TEST(RtfReader, ManyTabStopsAreCapped) {
    std::u16string rtf = u"{\\rtf1 \\pard";
    for (int i = 0; i < 1000; ++i) rtf += u"\\tx" + U16(std::to_string(i));
    rtf += u" a}";
    const RichDocument doc = ReadRtf(rtf);
    EXPECT_EQ(doc.paragraphs.at(0).format.tabStopsTwips.size(), 64u);
}

TEST(PlainText, LinesAsTheScreenGivesThem) {
    struct Case {
        const char16_t* body;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {u"", {}},                                                  // empty control: no line
        {u"a", {u"a"}},
        {u"\\pard a\\par", {u"a"}},                                 // the frame's empty paragraph is not listed
        {u"\\pard a\\par\\pard\\par", {u"a", u""}},
        {u"\\pard a\\line b\\par", {u"a\v", u"b"}},               // VT ends its line
        {u"\\pard a\\line\\par\\pard b", {u"a\v", u"", u"b"}},    // soft break at a paragraph end
        {u"\\pard a\\par\\*\\page\\pard b\\par", {u"a", u"", u"b"}},  // a page break is a line of its own
    };
    for (const auto& c : cases) {
        const RichDocument doc = ReadDisplay(c.body);
        EXPECT_EQ(PlainTextLines(doc), c.lines) << U16ToUtf8(c.body);
        EXPECT_EQ(PlainTextLineCount(doc), c.lines.size()) << U16ToUtf8(c.body);
        EXPECT_EQ(ReadRtfTextLines(DisplayRtf(c.body, FontNames{}, false)), c.lines) << U16ToUtf8(c.body);
    }
}

// Bodies for the round trips: each formatting control word and the special
// characters of the code table.
const char16_t* const kRoundTripBodies[] = {
    u"",
    u"abc",
    u"\\pard \\qc Titel\\par\\pard \\qr Name\\par\\pard\\qj Block\\par\\pard\\ql links\\par",
    u"\\pard\\margl1440\\margr10080\\sl240\\slmult1 \\tx720\\tx2880 a\\par\\pard\\li0 b\\par",
    u"\\pard\\sl360\\slmult1 \\tx100\\tqdec\\tx200 1\\tqdec\\'20 2\\par",
    u"\\b fett\\b0 \\ul unter\\ul0 a{\\i kursiv}x\\super 2\\nosupersub y\\sub 3\\nosupersub z",
    u"\\b0\\ul0\\nosupersub\\cb1\\cf0 [corrupt text #1 skipped 4 chars]\\cb1\\cf2\\par\\pard",
    u"a{\\f5\\uc1\\u-57069}b\\f1 c\\fs24 d\\plain e",
    u"\\cpg1253 {\\uc1\\u-64591}{\\uc1\\u-56544}\\cpg1252 \\uc1\\u-65161*",
    u"\\{Klammer\\}\\\\ back \\~\\_ \\'a4\\'d7\\'46 \u00C4\u00B7\u00A4\u00D8\u00A7\u00E9",
    u"Zeile1\\line Zeile2\\line \\par\\*\\page\\pard neu\\*\\page mitten\\par",
    u"{\\uc1\\u-10179}{\\uc1\\u-8704} \\u0?\\u13?\\u127?\\u-1?tab\\tab x",
    u"\\pard \\qc Seite %1 \\par",
};

// Reading for the text alone gives the lines of the whole model: for every
// control word of the conversion, header and footer groups (kept out of the
// body's lines), unbalanced groups and destinations that swallow the frame's
// last paragraph end.
TEST(RtfReader, TextLinesAreTheModelsLines) {
    std::vector<std::u16string> bodies(std::begin(kRoundTripBodies), std::end(kRoundTripBodies));
    for (const char16_t* body : {u"a{\\headerr \\pard Kopf\\par}b\\par c", u"{\\footerr x\\line y}\\par\\par",
                                 u"a{\\*\\unknown b\\par", u"a}}b\\par{c", u"{\\fonttbl x\\par}y\\line",
                                 u"\\line\\line\\par\\page", u"a\vb\\par", u"{\\headerr a\\par b"})
        bodies.emplace_back(body);
    for (const std::u16string& body : bodies) {
        for (const bool black : {false, true}) {
            const std::u16string rtf = DisplayRtf(body, FontNames{}, black);
            EXPECT_EQ(ReadRtfTextLines(rtf), PlainTextLines(ReadRtf(rtf))) << U16ToUtf8(body);
        }
        EXPECT_EQ(ReadRtfTextLines(body), PlainTextLines(ReadRtf(body))) << U16ToUtf8(body);
    }
}

// A converted body read straight, without its frame, gives the lines of the
// framed body: for text, escapes and formatting, and for what makes the
// frame matter (groups, destinations, Unicode escapes and their fallback, a
// backslash or a cut control word at the end, line ends and zeros of the
// source).
TEST(RtfReader, BodyReadWithoutItsFrame) {
    std::vector<std::u16string> bodies(std::begin(kRoundTripBodies), std::end(kRoundTripBodies));
    for (const char16_t* body :
         {u"", u"a", u"\\par", u"a\\", u"a\\\\", u"a\\'", u"a\\'4", u"a\\'4g\\'", u"x\\li-", u"x\\li-5",
          u"a\\par", u"a\\par\\par", u"a\\line", u"a\\line\\par", u"\\page", u"a\r\nb\\\r\nc\\\nd",
          u"a\vb\\par", u"\\'0b\\par", u"}a{", u"{\\*\\x y}z", u"a\\u66 bc", u"a\\bin2 xyz",
          u"\\fonttbl x", u"{\\colortbl ;}y", u"\\headerr h\\par", u"\\info x", u"\\emdash\\tab\\~\\_\\-\\|\\:\\5",
          u"\\abcdefghijklmnopqrstuvwxyzabcdefghijkl a", u"\\fs99999999999999999999 x", u"\\uc0 x", u"\\*"})
        bodies.emplace_back(body);
    bodies.emplace_back(u"a\0b\\par\0", 8);
    for (const std::u16string& body : bodies) {
        const std::u16string rtf = DisplayRtf(body, FontNames{}, false);
        const TextLines t = ReadDisplayBodyText(body);
        std::vector<std::u16string> lines;
        for (std::size_t i = 0; i < t.ends.size(); ++i) lines.emplace_back(t.Line(i));
        EXPECT_EQ(lines, PlainTextLines(ReadRtf(rtf))) << U16ToUtf8(body);
    }
}

TEST(RtfRoundTrip, DisplayModelRtfModel) {
    for (const char16_t* body : kRoundTripBodies) {
        const RichDocument doc = ReadDisplay(body);
        const std::vector<std::u16string> lines = WriteRtfLines(doc);
        const RichDocument again = ReadRtf(Join(lines));
        EXPECT_EQ(again, doc) << U16ToUtf8(body) << "\n" << Dump(doc.paragraphs) << "\n" << Dump(again.paragraphs);
        EXPECT_EQ(WriteRtfLines(again), lines) << U16ToUtf8(body);
        EXPECT_EQ(ReadRtfBytes(WriteRtfBytes(doc)), doc) << U16ToUtf8(body);
    }
}

TEST(RtfRoundTrip, HeaderFooterGroupsOfAReadFile) {
    const RichDocument doc = ReadRtf(u"{\\rtf1{\\headerr \\pard Kopf\\par}{\\footerl Fuss}\\pard a\\par}");
    EXPECT_EQ(ReadRtf(Join(WriteRtfLines(doc))), doc);
}

TEST(RtfWriter, LineLayout) {
    const RichDocument doc = ReadDisplay(u"\\pard \\qc Titel\\par\\pard a\\line b\\par");
    const std::vector<std::u16string> lines = WriteRtfLines(doc);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0],
              u"{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern\\fcharset0\\fprq1 Lucida Sans Typewriter;}"
              u"{\\f1\\fmodern\\fcharset0\\fprq1 Lucida Sans Typewriter;}{\\f2\\fmodern\\fcharset0\\fprq1 LM Mono 10;}"
              u"{\\f3\\fmodern\\fcharset0\\fprq1 LM Mono Light Cond 10;}}");
    EXPECT_EQ(lines[1],
              u"{\\colortbl\\red255\\green0\\blue0;\\red0\\green0\\blue0;\\red255\\green255\\blue0;"
              u"\\red255\\green255\\blue255;}");
    EXPECT_EQ(lines[2], u"\\pard\\qc\\plain\\f0\\fs20\\cb1\\cf2 Titel\\par");
    EXPECT_EQ(lines[3], u"\\pard\\plain\\f0\\fs20\\cb1\\cf2 a\\line b\\par");
    EXPECT_EQ(lines[4], u"\\pard\\par");  // the empty paragraph the display frame closes
    EXPECT_EQ(lines[5], u"}");
}

TEST(RtfWriter, EscapesAreAsciiAndSigned16Bit) {
    struct Case {
        std::u16string text, escaped;
    };
    const Case cases[] = {
        {u"a\\b{c}", u"a\\\\b\\'7bc\\'7d"},
        {u"\u00C4\u00E4\u20AC", u"\\'c4\\'e4\\'80"},            // Windows-1252
        {u"\u03B1", u"\\u945?"},                                  // α
        {u"\u2320", u"\\u8992?"},
        {u"\uFB01", u"\\u-1279?"},                                // above 32767: N - 65536
        {u"\uFFFF", u"\\u-1?"},
        {u"\U0001F600", u"\\u-10179?\\u-8704?"},                  // a surrogate pair, unit by unit
        {u"\v\t\u00A0\u2011\u00AD", u"\\line \\tab \\~\\_\\-"},
        {u"\r\x01", u"\\u13?\\u1?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RtfEscapeText(c.text), c.escaped) << U16ToUtf8(c.text);
        EXPECT_EQ(ReadRtf(u"{\\rtf1 " + RtfEscapeText(c.text) + u"}").paragraphs.at(0).Text(), c.text);
    }
    const RichDocument doc = ReadDisplay(u"{\\uc1\\u-64591} \\u-1279?\u00C4");
    for (const auto& line : WriteRtfLines(doc))
        for (char16_t c : line) EXPECT_LT(c, 0x80) << U16ToUtf8(line);
}

// The header and footer of a saved file are line 3 of the control's RTF; the
// save step appends "}" when none of its last five characters is one.
TEST(RtfWriter, OneLineControlGivesItsParagraphOnLine3) {
    for (const char16_t* body : {u"Kopfzeile Seite %1 ", u"a\\}", u"", u"\\pard\\qc {\\i x}"}) {
        const std::vector<std::u16string> lines = WriteRtfLines(ReadDisplay(body));
        ASSERT_GE(lines.size(), 4u);
        EXPECT_TRUE(lines[2].starts_with(u"\\pard")) << U16ToUtf8(lines[2]);
        EXPECT_TRUE(lines[2].ends_with(u"\\par")) << U16ToUtf8(lines[2]);
        EXPECT_EQ(lines[2].find(u'}'), std::u16string::npos) << U16ToUtf8(lines[2]);
        EXPECT_EQ(lines.back(), u"}");
    }
    EXPECT_EQ(WriteRtfLines(ReadDisplay(u"Seite %1 "))[2], u"\\pard\\plain\\f0\\fs20\\cb1\\cf2 Seite %1 \\par");
}

TEST(RtfWriter, EmptyDocumentStillHasAParagraphLine) {
    const std::vector<std::u16string> lines = WriteRtfLines(RichDocument{});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], u"{\\colortbl}");
    EXPECT_EQ(lines[2], u"\\pard\\par");
}

}  // namespace
}  // namespace wp1
