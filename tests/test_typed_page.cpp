// The typed page is what the screen shows: for every kind of text stream, the
// part the conversion builds equals what an RTF reader reads from the body the
// conversion writes, in the screen's frame - the same paragraphs, runs and
// layouts, and the same lines. The part's lines divide the input among them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/wbasic.h"
#include "convert/DocumentConversion.h"
#include "convert/PieceLog.h"
#include "convert/WP1convert.h"
#include "image/DiskImage.h"
#include "image/Document.h"
#include "support/SampleDocument.h"
#include "support/StreamBuilder.h"
#include "test_rtf_samples.h"
#include "view/ConvertedDocument.h"
#include "view/DisplayRtf.h"
#include "view/PlainText.h"
#include "support/RtfReader.h"

namespace wp1 {
namespace {

using test::StreamBuilder;

struct Look {
    const char* name;
    ConversionOptions options;
};

std::vector<Look> Looks() {
    std::vector<Look> looks(4);
    looks[0].name = "default";
    looks[1].name = "blanks and spaces shown";
    looks[1].options.showBlanks = looks[1].options.showSpaces = true;
    looks[2].name = "blank spaces";  // fill spaces shown as blanks: the fill rule takes them out
    looks[2].options.showSpaces = true;
    looks[2].options.spaceMark = u" ";
    looks[3].name = "stop code as a sign";
    looks[3].options.stopItalic = false;
    return looks;
}

// Paragraphs as text, for a readable difference.
std::string Describe(const std::vector<Paragraph>& paragraphs) {
    std::string out;
    for (const Paragraph& p : paragraphs) {
        const ParagraphFormat& f = p.format;
        out += "[align " + std::to_string(static_cast<int>(f.alignment)) + " li " + std::to_string(f.leftIndentTwips) +
               " marg " + std::to_string(f.marginLeftTwips) + "/" + std::to_string(f.marginRightTwips) + " sl " +
               std::to_string(f.lineSpacing) + (f.lineSpacingMultiple ? "m" : "") + " tabs";
        for (std::size_t i = 0; i < f.tabStopsTwips.size(); ++i)
            out += " " + std::to_string(f.tabStopsTwips[i]) + (f.tabStopsDecimal[i] ? "d" : "");
        out += f.pageBreak ? " page]" : "]";
        for (const Run& r : p.runs) {
            const CharFormat& c = r.format;
            out += " {f" + std::to_string(c.font) + " fs" + std::to_string(c.sizeHalfPoints) + (c.bold ? " b" : "") +
                   (c.italic ? " i" : "") + (c.underline ? " ul" : "") + " v" + std::to_string(static_cast<int>(c.vpos)) +
                   " cf" + std::to_string(c.foreground) + " cb" + std::to_string(c.background) + " cp" +
                   std::to_string(c.codePage) + " '" + U16ToUtf8(r.text) + "'}";
        }
        out += "\n";
    }
    return out;
}

// Converts the stream twice in one converter (as a document's text and its
// preview are) and checks both parts against the reader. A second converter
// makes the same parts from the record of the pieces, and is left as the
// first (the part laid out as the body is written may have to be made from
// the record after all, with the conversion run again).
void ExpectShowsAsRead(const std::vector<std::uint8_t>& stream, const ConversionOptions& options,
                       const std::string& what) {
    const OptionsHost host(options);
    WP1convert converter(host), recorded(host);
    for (const bool black : {false, true}) {
        TypedPart part;
        const std::u16string body = converter.ConvertText(stream, black ? kPaperLook : kScreenLook, part);
        PieceLog log;
        ASSERT_EQ(recorded.ConvertText(stream, &log), body) << what;
        ASSERT_TRUE(BuildPart(log, black ? kPaperLook : kScreenLook, stream.size()) == part) << what;
        ASSERT_EQ(converter.lineKinds, recorded.lineKinds) << what;
        ASSERT_EQ(converter.lineNumbers, recorded.lineNumbers) << what;
        ASSERT_EQ(converter.lineStarts, recorded.lineStarts) << what;
        ASSERT_EQ(converter.skips.Lines(), recorded.skips.Lines()) << what;
        ASSERT_EQ(converter.statusLine, recorded.statusLine) << what;
        ASSERT_EQ(converter.StopItalicOpen, recorded.StopItalicOpen) << what;
        const RichDocument read = ReadRtf(DisplayRtf(body, FontNames{}, black));
        ASSERT_EQ(Describe(part.paragraphs), Describe(read.paragraphs)) << what << "\n" << U16ToUtf8(body);
        ASSERT_EQ(part.paragraphs, read.paragraphs) << what << "\n" << U16ToUtf8(body);
        ASSERT_EQ(part.ShownLines(), PlainTextLines(read)) << what << "\n" << U16ToUtf8(body);
        ASSERT_EQ(part.typedFormats.size(), part.paragraphs.size()) << what;
        // The lines divide the input: each takes up where the one before ended.
        std::size_t at = 0;
        for (const TypedLine& line : part.lines) {
            ASSERT_EQ(line.streamBegin, at) << what;
            ASSERT_LE(line.streamBegin, line.streamEnd) << what;
            at = line.streamEnd;
        }
        ASSERT_LE(at, stream.size()) << what;
    }
}

std::vector<StreamBuilder> Streams() {
    std::vector<StreamBuilder> out;
    {
        StreamBuilder s;  // a letter
        s.Format(10, 70, 24, 1, 0, {5, 20});
        s.Right().Spaces(20).Text(u"Hamburg, 3. M\u00E4rz 1991").ParagraphEnd();
        s.LineStart().ParagraphEnd();
        s.Centre().Blanks(3).Text(u"Betreff: Angebot").Blanks(3).ParagraphEnd();
        s.LineStart().Text(u"wir danken f\u00FCr Ihre Anfrage und bieten").SoftBreak();
        s.Text(u"Ihnen an: ").BoldOn().Text(u"500 St\u00FCck").BoldOff().Text(u" zu je").SoftBreak();
        s.UnderlineOn().Text(u"12,50 DM").UnderlineOff().Text(u" ab Lager.").ParagraphEnd();
        s.LineStart().Text(u"Pos.").Blanks(5).Text(u"Preis").Byte(0x01).Text(u"12,50").ParagraphEnd();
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
        s.LineStart().Text(u"{Klammer} und").Spaces(3).Text(u"Tab").Byte(0xC0).Text(u"l").End();
        out.push_back(s);
    }
    {
        StreamBuilder s;  // fill around centred and right-aligned text, stop codes, justified text
        s.Format(5, 60, 20, 3, 1).LineStart().Text(u"Blocksatz mit").SoftBreak().Text(u"Umbruch").ParagraphEnd();
        s.Centre().Spaces(4).Text(u"Titel").Spaces(4).ParagraphEnd();
        s.Centre().Blanks(1).Text(u"eng").Blanks(2).ParagraphEnd();
        s.LineStart().Centre().Blanks(4).Text(u"zwei  Worte").Blanks(4).ParagraphEnd();
        s.Right().Blanks(6).Text(u"rechts").ParagraphEnd();
        s.LineStart().Text(u"a").Stop().BoldOn().Text(u"kursiv").Stop().Text(u"b").BoldOff().ParagraphEnd();
        s.LineStart().Text(u"Ende").SoftBreak().ParagraphEnd();
        s.PageBreak().LineStart().Stop().Text(u"offen").End();
        out.push_back(s);
    }
    {
        StreamBuilder s;  // damage: corrupt runs, no end mark
        s.LineStart().Text(u"a").Corrupt({0x41, 0x42}).ParagraphEnd().LineStart().Text(u"b").ParagraphEnd();
        s.Centre().Blanks(3).Text(u"Mitte").Corrupt({0x43, 0x0B}).Byte(0x0F).Text(u"c").SoftBreak();
        s.Text(u"abgebrochen").SoftBreak().Text(u"mitten").Corrupt({0x44});
        out.push_back(s);
    }
    {
        // Fill removal that reaches back into the paragraph before (a centred
        // paragraph without a line start of its own): the part is made from
        // the record, after a damaged run changed the skip list.
        StreamBuilder s;
        s.LineStart().Text(u"a").Corrupt({0x41}).ParagraphEnd().LineStart().Text(u"zwei  Blanks").ParagraphEnd();
        s.Centre().Blanks(2).ParagraphEnd().LineStart().Centre().Blanks(2).Text(u"Mitte").Blanks(2).ParagraphEnd();
        out.push_back(s);
    }
    {
        StreamBuilder s;  // codes inside raised and overprinted bytes, text right after paragraph ends
        s.LineStart().Text(u"a").Super(0x0F).Text(u"b").Sub(0x0C).Text(u"c").Super(0x02).ParagraphEnd();
        s.Text(u" d").ParagraphEnd().Overprint(0x0F, 'x').Overprint('-', 0x0D).Overprint(0x0C, 0x0C).End();
        out.push_back(s);
    }
    return out;
}

TEST(TypedPage, ShowsWhatTheBodyReads) {
    for (const Look& look : Looks()) {
        int n = 0;
        for (const StreamBuilder& s : Streams())
            ExpectShowsAsRead(s.Data(), look.options, std::string(look.name) + ", stream " + std::to_string(n++));
    }
}

TEST(TypedPage, SampleDocumentsShowWhatTheirBodiesRead) {
    for (const test::SampleStream& s : test::BundledSampleStreams())
        for (const Look& look : Looks()) ExpectShowsAsRead(s.stream, look.options, s.name + ", " + look.name);
}

// Streams of codes in random order, weighted toward the codes that make lines
// and layouts, and streams of random bytes.
TEST(TypedPage, RandomStreamsShowWhatTheirBodiesRead) {
    std::mt19937 random(20261217);
    const std::vector<std::uint8_t> codes = {0x01, 0x02, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x1E, 0x20,
                                             0x20, 0x20, 0xF4, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB,
                                             0xFD, 0xFF, 0xC0, 0x8B, 0x8E, 0x06, 0x08, 'a', 'b', 'F', 0x5C};
    const std::vector<Look> looks = Looks();
    for (int i = 0; i < 3000; ++i) {
        std::vector<std::uint8_t> stream;
        const int length = 1 + static_cast<int>(random() % 60);
        const bool anyByte = i % 3 == 0;
        for (int k = 0; k < length; ++k)
            stream.push_back(anyByte ? static_cast<std::uint8_t>(random()) : codes[random() % codes.size()]);
        if (i % 2 == 0) {  // a format record now and then
            const std::vector<std::uint8_t> record = {0xF1, 10, 0, 70, 0, 24, 2, 1, 40, 0, 0xF2};
            stream.insert(stream.begin() + static_cast<std::ptrdiff_t>(random() % stream.size()), record.begin(),
                          record.end());
        }
        if (stream[0] == 0x00) stream[0] = 0x0F;
        const Look& look = looks[static_cast<std::size_t>(i) % looks.size()];
        std::string hex;
        for (const std::uint8_t b : stream) hex += " " + std::to_string(b);
        ExpectShowsAsRead(stream, look.options, std::string(look.name) + ", random stream " + std::to_string(i) + hex);
        if (HasFatalFailure()) return;
    }
}

// The gutter's numbers go with the screen's lines as the gutter stands beside
// them; a page-break line starts the next page, and a page that holds the
// header's lines per page ends.
TEST(TypedPage, LinesAreNumberedAsTheGutterNumbersThem) {
    TypedPart text;
    for (int i = 0; i < 7; ++i) text.lines.emplace_back();
    const std::vector<std::u16string> gutter = {u"01 ~", u"02 R", u"00 ------", u"01 ~", u"02 ~"};
    EXPECT_EQ(NumberTextLines(text, gutter, 0), 2u);
    std::vector<std::pair<unsigned, unsigned>> places;
    for (const TypedLine& l : text.lines) places.emplace_back(l.page, l.number);
    EXPECT_EQ(places, (std::vector<std::pair<unsigned, unsigned>>{{1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}}));
    EXPECT_EQ(LinePlaceText(text.lines[1]), "2");
    EXPECT_EQ(LinePlaceText(text.lines[4]), "p2:2");
    EXPECT_EQ(LineSpanText(text, {1, 4}), "2-p2:2");
    EXPECT_EQ(LineSpanText(text, {3, 4}), "p2:1-2");
    // Three lines a page: the break after two lines, then full pages.
    EXPECT_EQ(NumberTextLines(text, gutter, 3), 3u);
    std::vector<unsigned> pages;
    for (const TypedLine& l : text.lines) pages.push_back(l.page);
    EXPECT_EQ(pages, (std::vector<unsigned>{1, 1, 2, 2, 2, 3, 3}));
}

// The gutters hold the text's gutter lines alone: the header line, the footer
// line and the preview, converted after the text, add none past its end.
TEST(TypedPage, TheGuttersAreTheTextsAlone) {
    const LoadedImage loaded = LoadDiskImage(test::SamplesFolder() / "deutsch.img");
    ASSERT_TRUE(loaded.image);
    for (const DocumentRow& row : loaded.image->Rows()) {
        if (row.kind != RowKind::Document) continue;
        const ImageDocument doc = ReadImageDocument(*loaded.image, *row.slot);
        const DocumentConversion c = ConvertDocument(doc.document, ConversionOptions{});
        EXPECT_EQ(c.lineKinds.size(), c.textLines) << U16ToUtf8(doc.name);
        EXPECT_EQ(c.lineNumbers.size(), c.textLines) << U16ToUtf8(doc.name);
        if (doc.name == u"WAS?") {
            EXPECT_EQ(c.lineKinds, std::vector<std::u16string>{u"01 ~F"});
        }
    }
}

// What the image lacks of a document stands in the page where its bytes
// would have been: LOST's chain runs past the image's end after the image
// cuts its second block; LOOP's chain turns back into itself.
TEST(TypedPage, LossesStandWhereTheBytesWouldHaveBeen) {
    const LoadedImage loaded = LoadDiskImage(test::SamplesFolder() / "damaged.img");
    ASSERT_TRUE(loaded.image);
    std::vector<std::string> found;
    for (const DocumentRow& row : loaded.image->Rows()) {
        if (row.kind != RowKind::Document) continue;
        const ImageDocument doc = ReadImageDocument(*loaded.image, *row.slot);
        const DocumentConversion c = ConvertDocument(doc.document, ConversionOptions{}, false, &doc.read);
        for (const Loss& loss : c.page.losses) {
            std::string blocks;
            for (const std::uint16_t b : loss.blocks) blocks += " " + std::to_string(b);
            found.push_back(U16ToUtf8(doc.name) + ": " + LossKindName(loss.kind) + blocks + " bytes " +
                            std::to_string(loss.bytes) + " line " + std::to_string(loss.line) +
                            (loss.inHeader ? " header" : ""));
            EXPECT_LE(loss.streamAt, doc.document.textStream.size());
        }
    }
    EXPECT_EQ(found, (std::vector<std::string>{
                         "LOOP: chain cycle bytes 0 line 10",
                         "LOOP: no end mark bytes 0 line 10",
                         "LOST: missing blocks 600 bytes 256 line 0 header",
                         "LOST: cut block 22 bytes 16 line 0",
                         "LOST: missing blocks 23 24 25 bytes 768 line 0",
                         "LOST: no end mark bytes 0 line 0",
                     }));
}

// The folder run converts for the files alone and hands in the chain read: the
// page keeps the same losses as a conversion for the screen would, with no
// preview made.
TEST(TypedPage, ConvertingForTheFilesKeepsWhatTheImageLacks) {
    const LoadedImage loaded = LoadDiskImage(test::SamplesFolder() / "damaged.img");
    ASSERT_TRUE(loaded.image);
    const auto describe = [](const std::vector<Loss>& losses) {
        std::vector<std::string> out;
        for (const Loss& loss : losses) {
            std::string blocks;
            for (const std::uint16_t b : loss.blocks) blocks += " " + std::to_string(b);
            out.push_back(LossKindName(loss.kind) + blocks + " at " + std::to_string(loss.streamAt) + " line " +
                          std::to_string(loss.line));
        }
        return out;
    };
    for (const DocumentRow& row : loaded.image->Rows()) {
        if (row.kind != RowKind::Document) continue;
        const ImageDocument doc = ReadImageDocument(*loaded.image, *row.slot);
        const ConvertedDocument forFiles = ConvertForWriting(doc.document, ConversionOptions{}, FontNames{}, &doc.read);
        const DocumentConversion forScreen = ConvertDocument(doc.document, ConversionOptions{}, true, &doc.read);
        EXPECT_EQ(describe(forFiles.conversion.page.losses), describe(forScreen.page.losses)) << U16ToUtf8(doc.name);
        EXPECT_TRUE(forFiles.conversion.page.preview.lines.empty()) << U16ToUtf8(doc.name);
        if (doc.name == u"LOST") {
            EXPECT_EQ(forFiles.conversion.page.losses.size(), 4u);
        }
    }
}

}  // namespace
}  // namespace wp1
