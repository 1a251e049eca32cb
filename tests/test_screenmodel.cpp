// The screen model: the typed page loaded into the four controls, their lines,
// and the gutters the conversion writes staying in step with the text lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "convert/DocumentConversion.h"
#include "convert/PieceLog.h"
#include "convert/WP1convert.h"
#include "base/wbasic.h"
#include "image/DocHeader.h"
#include "support/StreamBuilder.h"
#include "test_rtf_samples.h"
#include "support/RtfReader.h"
#include "view/RtfWriter.h"
#include "view/ScreenModel.h"

namespace wp1 {
namespace {

using test::StreamBuilder;

TEST(ScreenModel, StartTexts) {
    const ScreenModel m;
    EXPECT_EQ(m.Lines(ScreenPart::Text), std::vector<std::u16string>{u"...!!!''' Document"});
    EXPECT_EQ(m.Lines(ScreenPart::HeaderLine), std::vector<std::u16string>{u"Headline"});
    EXPECT_EQ(m.Lines(ScreenPart::FooterLine), std::vector<std::u16string>{u"Footline"});
    EXPECT_EQ(m.LineCount(ScreenPart::Preview), 0u);
}

TEST(ScreenModel, LoadShowsThePartInTheScreensFrame) {
    ScreenModel m;
    m.fonts.screenFontItem = 2;
    m.fonts.f12 = u"Courier New";
    StreamBuilder s;
    s.LineStart().Text(u"Zeile \u00C4").SoftBreak().Text(u"weiter").ParagraphEnd();
    s.Centre().Text(u"Mitte").End();
    Document document;
    document.textStream = s.Data();
    const DocumentConversion c = ConvertDocument(document, ConversionOptions{});
    m.Load(ScreenPart::Text, c.page.text);
    m.Load(ScreenPart::Preview, c.page.preview);
    EXPECT_EQ(m.Lines(ScreenPart::Text), (std::vector<std::u16string>{u"Zeile \u00C4\v", u"weiter", u"Mitte"}));
    EXPECT_EQ(m.LineCount(ScreenPart::Text), 3u);
    const RichDocument& doc = m.Document(ScreenPart::Text);
    EXPECT_EQ(doc.fonts.at(0).name, u"Courier New");
    EXPECT_EQ(doc.paragraphs.at(1).format.alignment, Alignment::Centre);
    EXPECT_EQ(doc.paragraphs.at(0).runs.at(0).format.foreground, 2);  // yellow
    EXPECT_EQ(doc.paragraphs.at(0).runs.at(0).format.background, 1);  // on black
    const CharFormat& paper = m.Document(ScreenPart::Preview).paragraphs.at(0).runs.at(0).format;
    EXPECT_EQ(paper.font, 1);
    EXPECT_EQ(paper.foreground, 1);
    EXPECT_EQ(paper.background, 3);
}

TEST(ScreenModel, EmptyPartAndClearGiveNoLines) {
    ScreenModel m;
    m.Load(ScreenPart::HeaderLine, PlainPart(u""));
    EXPECT_EQ(m.LineCount(ScreenPart::HeaderLine), 0u);
    EXPECT_EQ(m.Document(ScreenPart::HeaderLine).paragraphs.size(), 1u);  // the one empty line shown
    m.Clear(ScreenPart::Text);
    EXPECT_EQ(m.LineCount(ScreenPart::Text), 0u);
    EXPECT_EQ(m.RtfLines(ScreenPart::Text).at(2), u"\\pard\\par");
}

TEST(ScreenModel, SetDocumentKeepsTheEdits) {
    ScreenModel m;
    RichDocument doc = ReadRtf(u"{\\rtf1 a\\par b}");
    doc.paragraphs.at(1).runs.at(0).text = u"edited";
    m.SetDocument(ScreenPart::Text, doc);
    EXPECT_EQ(m.Lines(ScreenPart::Text), (std::vector<std::u16string>{u"a", u"edited"}));
    EXPECT_EQ(ReadRtf([&] {
                  std::u16string s;
                  for (const auto& l : m.RtfLines(ScreenPart::Text)) s += l + u"\r\n";
                  return s;
              }()),
              doc);
}

// ---------------------------------------------------------------- gutters

struct Converted {
    std::size_t gutterLines = 0;
    std::size_t screenLines = 0;
    std::u16string body;
};

Converted ConvertAndShow(const std::vector<std::uint8_t>& stream) {
    const ConversionOptions options;
    const OptionsHost host(options);
    WP1convert converter(host);
    converter.ClearGutters();
    Converted c;
    PieceLog log;
    c.body = converter.ConvertText(stream, &log);
    ScreenModel m;
    m.Load(ScreenPart::Text, BuildPart(log, kScreenLook, stream.size()));
    c.gutterLines = converter.lineKinds.size();
    c.screenLines = m.LineCount(ScreenPart::Text);
    // What the screen shows also survives saving and reading back.
    const RichDocument& doc = m.Document(ScreenPart::Text);
    std::u16string rtf;
    for (const auto& l : WriteRtfLines(doc)) rtf += l + u"\r\n";
    EXPECT_EQ(ReadRtf(rtf), doc) << U16ToUtf8(c.body);
    return c;
}

// Streams the way the WP-1 writes them: every screen line begins with one
// line code - a line start (0x0F) after a paragraph end, a soft break (0x0B
// 0x0F), a centred (0x09) or right-aligned (0x0A) line after a paragraph end,
// a page break (0x0E, a line of its own) or an indent (0x1E, which ends the
// paragraph before it).
std::vector<StreamBuilder> RealisticStreams() {
    std::vector<StreamBuilder> out;
    {
        StreamBuilder s;  // a letter
        s.Format(10, 70, 24, 1, 0, {5, 20});
        s.Right().Text(u"Hamburg, 3. M\u00E4rz 1991").ParagraphEnd();
        s.LineStart().ParagraphEnd();
        s.Centre().Text(u"Betreff: Angebot").ParagraphEnd();
        s.LineStart().Text(u"Sehr geehrte Damen und Herren,").ParagraphEnd();
        s.LineStart().Text(u"wir danken f\u00FCr Ihre Anfrage und bieten").SoftBreak();
        s.Text(u"Ihnen an: ").BoldOn().Text(u"500 St\u00FCck").BoldOff().Text(u" zu je").SoftBreak();
        s.UnderlineOn().Text(u"12,50 DM").UnderlineOff().Text(u" ab Lager.").ParagraphEnd();
        s.LineStart().Text(u"Mit freundlichen Gr\u00FC\u00DFen").End();
        out.push_back(s);
    }
    {
        StreamBuilder s;  // two pages, indents, maths and Greek
        s.LineStart().Text(u"Seite eins").ParagraphEnd();
        s.LineStart().Text(u"x").Super('2').Text(u" + y").Sub('1').Text(u" = z").ParagraphEnd();
        s.PageBreak().LineStart().Text(u"Seite zwei").Indent().Text(u"eingeruckt").ParagraphEnd();
        s.LineStart().Keyboard(3).Text(u"\u03B1\u03B2\u03B3 \u2260 \u221E").Keyboard(1).ParagraphEnd();
        s.LineStart().Text(u"Akzent: ").Accent(0x8B, 'e').Accent(0x8C, 'u').Overprint('=', '/').ParagraphEnd();
        s.LineStart().Text(u"{Klammer} und").Spaces(3).Text(u"Tab").End();
        out.push_back(s);
    }
    {
        StreamBuilder s;  // fill marks around centred and right-aligned text, stop code
        s.Format(5, 60, 20, 3, 1).LineStart().Text(u"Blocksatz mit").SoftBreak().Text(u"Umbruch").ParagraphEnd();
        s.Centre().Spaces(4).Text(u"Titel").Spaces(4).ParagraphEnd();
        s.Right().Spaces(6).Text(u"rechts").ParagraphEnd();
        s.LineStart().Text(u"a").Stop().Text(u"kursiv").Stop().Text(u"b").ParagraphEnd();
        s.LineStart().Text(u"Ende").SoftBreak().ParagraphEnd();
        s.PageBreak().LineStart().Text(u"letzte Seite").End();
        out.push_back(s);
    }
    {
        StreamBuilder s;  // no end mark: the stream just stops
        s.LineStart().Text(u"abgebrochen").SoftBreak().Text(u"mitten");
        out.push_back(s);
    }
    return out;
}

TEST(ScreenGutters, OneGutterLinePerScreenLine) {
    for (const StreamBuilder& s : RealisticStreams()) {
        const Converted c = ConvertAndShow(s.Data());
        EXPECT_EQ(c.gutterLines, c.screenLines) << U16ToUtf8(c.body);
    }
}

// The codes that put the gutter out of step, each with the difference it makes
// (screen lines minus gutter lines).
TEST(ScreenGutters, CodesThatBreakTheStep) {
    struct Case {
        const char* what;
        StreamBuilder stream;
        int difference;
    };
    const Case cases[] = {
        // A centring or right code right after a line start writes a second
        // gutter line for the same screen line.
        {"centre after line start", StreamBuilder().LineStart().Centre().Text(u"T").End(), -1},
        {"right after line start", StreamBuilder().LineStart().Right().Text(u"T").End(), -1},
        // A line start without a paragraph end before it: "\pard" starts no
        // new line, the gutter gets one.
        {"line start inside a line", StreamBuilder().LineStart().Text(u"a").LineStart().Text(u"b").End(), -1},
        // A paragraph end followed by text without a line code: a screen line
        // without a gutter line.
        // (A letter right after "\par" would even be lost: "\parb" reads as
        // one unknown control word. The blank here is the word's delimiter.)
        {"text after paragraph end", StreamBuilder().LineStart().Text(u"a").ParagraphEnd().Text(u" b").End(), 1},
        // A page break closed by a paragraph end (or the end mark) leaves an
        // empty paragraph after the page break's own line.
        {"paragraph end after page break",
         StreamBuilder().LineStart().Text(u"a").ParagraphEnd().PageBreak().End(), 1},
        // An indent ends the paragraph itself; after a paragraph end that is
        // a second paragraph end with an empty line between.
        {"indent after paragraph end",
         StreamBuilder().LineStart().Text(u"a").ParagraphEnd().Indent().Text(u"b").End(), 1},
        // A corrupt-text run swallows the line end that closes it (0x02 0x0F
        // or 0x0B 0x0F) with its gutter line, and its notice ends the
        // paragraph: the text after it is a screen line without a gutter line.
        {"corrupt text run",
         StreamBuilder()
             .LineStart().Text(u"a").Corrupt({0x41, 0x42}).ParagraphEnd().LineStart().Text(u" b")
             .ParagraphEnd().LineStart().Text(u"c").End(),
         1},
        // A run that reaches the end of the input ends the text: in step.
        {"corrupt text to the end", StreamBuilder().LineStart().Text(u"a").Corrupt({0x41, 0x42}), 0},
        // A line code given to a superscript is converted by the nested call,
        // which writes its gutter line; the text shows no line end.
        {"line start as superscript", StreamBuilder().LineStart().Text(u"a").Super(0x0F).Text(u"b").End(), -1},
    };
    for (const Case& c : cases) {
        const Converted r = ConvertAndShow(c.stream.Data());
        EXPECT_EQ(static_cast<int>(r.screenLines) - static_cast<int>(r.gutterLines), c.difference)
            << c.what << ": " << U16ToUtf8(r.body);
    }
}

// Occurrences of `what` not followed by a letter (so "\\par" is not "\\pard").
std::size_t Count(std::u16string_view text, std::u16string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::u16string_view::npos; at = text.find(what, at + 1)) {
        const std::size_t next = at + what.size();
        if (next >= text.size() || !((text[next] >= u'a' && text[next] <= u'z'))) ++n;
    }
    return n;
}

// The bundled sample documents, when present. They are in step except for the
// cases above, which the body shows: a centring or right code right after a
// line code ("\pard \qc ", "\line \qr ", "\li0 \qc " ...) has a gutter line
// too many; a paragraph end right after a paragraph end ("\par\par", as a
// paragraph end followed by the end mark writes) and a corrupt-text run closed
// at a line end (its notice ends in "chars]\cb1\cf2\par") give a screen line
// without a gutter line.
TEST(ScreenGutters, SampleDocuments) {
    const std::vector<test::SampleStream> samples = test::BundledSampleStreams();
    if (samples.empty()) GTEST_SKIP() << "no sample documents in samples/";
    for (const test::SampleStream& s : samples) {
        const Converted c = ConvertAndShow(s.stream);
        std::size_t doubled = 0;
        for (const char16_t* line : {u"\\pard ", u"\\line ", u"\\li0 "})
            for (const char16_t* code : {u"\\qc ", u"\\qr "}) doubled += Count(c.body, std::u16string(line) + code);
        const std::size_t unmarked = Count(c.body, u"\\par\\par") + Count(c.body, u"chars]\\cb1\\cf2\\par");
        EXPECT_EQ(c.screenLines + doubled, c.gutterLines + unmarked) << s.name << "\n" << U16ToUtf8(c.body);
    }
}

}  // namespace
}  // namespace wp1
