// Saving what is shown: header and footer groups with
// page numbers, the line layout of RTF and text files, names and file writing.
#include <gtest/gtest.h>

#include <fstream>

#include "base/wbasic.h"
#include "batch/ExportName.h"
#include "batch/OutputFile.h"
#include "export/FloatText.h"
#include "export/SaveText.h"
#include "export/Writers.h"
#include "image/ImageDocuments.h"
#include "view/ConvertedDocument.h"
#include "view/RtfWriter.h"
#include "support/SampleDocument.h"
#include "support/ImageBuilder.h"
#include "test_export_support.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;

TEST(HeadlineRTF, PageNumberPlaceholder) {
    struct Case {
        std::u16string line, expected;
    };
    const Case cases[] = {
        {u"Seite %3 von\\par", u"Seite  \\pgnstart3\\chpgn  von\\par"},
        {u"Kopf\\par", u"Kopf\\par"},                                            // no "%"
        {u"a % b\\par", u"a  \\pgnstart\\chpgn  b\\par"},                        // lone "%": empty number
        {u"%1%\\par", u" \\pgnstart1\\chpgn %\\par"},                               // no blank after it
        {u"S %1 / %1 x", u"S  \\pgnstart1\\chpgn  /  \\pgnstart1\\chpgn  x"},    // every occurrence
        {u"S %12x y", u"S  \\pgnstart12\\chpgn x y"},                             // the digits only
        {u"Page\\'b7%1\\'b7\\par", u"Page\\'b7 \\pgnstart1\\chpgn \\'b7\\par"},   // blanks shown as marks
    };
    for (const auto& c : cases) EXPECT_EQ(ExpandPageNumber(c.line), c.expected) << U16ToUtf8(c.line);
}

TEST(HeadlineRTF, TakesLineThreeAndClosesTheGroupOnce) {
    EXPECT_EQ(HeadlineRTF({u"{\\rtf1", u"{\\colortbl;}", u"Seite %3 von\\par", u"x\\par", u"}"}),
              u"Seite  \\pgnstart3\\chpgn  von\\par}");  // the second paragraph is not taken
    EXPECT_EQ(HeadlineRTF({u"p", u"c", u"abc}\\par"}), u"abc}\\par");     // "}" among the last five
    EXPECT_EQ(HeadlineRTF({u"p", u"c", u"abc}\\pard"}), u"abc}\\pard}");  // six back: one more
    EXPECT_EQ(HeadlineRTF({u"p", u"c"}), u"}");
}

TypedPage Screen(std::u16string_view doc, std::u16string_view header, std::u16string_view footer) {
    return test::PageOfBodies(doc, header, footer);
}

TEST(RtfSave, LineLayoutWithGroupsAndNoColourTable) {
    const TypedPage screen = Screen(u"Hallo\\line Welt", u"Seite %1 ", u"Fuss");
    const LineList doc = WriteRtfLines(ScreenDocument(screen.text, FontNames{}));
    const LineList lines = RtfSaveLines(screen, FontNames{}, true, true);
    ASSERT_EQ(lines.size(), doc.size() + 1);
    EXPECT_EQ(lines[0], doc[0]);
    EXPECT_TRUE(lines[1].starts_with(u"{\\headerr \\ltrpar \\pard\\plain\\fs20 \\pard"));
    EXPECT_NE(lines[1].find(u"Seite  \\pgnstart1\\chpgn "), std::u16string::npos);
    EXPECT_TRUE(lines[2].starts_with(u"{\\footerr \\ltrpar \\pard\\plain\\fs20 \\pard"));
    EXPECT_TRUE(lines[2].ends_with(u"Fuss\\par}"));
    EXPECT_EQ(LineList(lines.begin() + 3, lines.end()), LineList(doc.begin() + 2, doc.end()));
    for (const auto& l : lines) EXPECT_EQ(l.find(u"colortbl"), std::u16string::npos);

    const LineList noGroups = RtfSaveLines(screen, FontNames{}, false, false);
    EXPECT_EQ(noGroups.size(), doc.size() - 1);
    EXPECT_TRUE(RtfSaveLines(screen, FontNames{}, false, true)[1].starts_with(kFooterGroupStart));
}

TEST(RtfSave, FloatKeepsPrologAndHeaderOutOfTheLineSteps) {
    TypedPage screen = Screen(u"Silben-\\line trennung und 1990-\\line 1995", u"Kopf- und Fuss", u"");
    TDocHeader header;  // empty fields: the header group follows what the line shows
    const std::string bytes = RtfBytes(header, screen, FontNames{}, true);
    EXPECT_NE(bytes.find("Silbentrennung und 1990- 1995\\par"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("Kopfund Fuss"), std::string::npos) << bytes;  // the header is joined, not protected
    EXPECT_EQ(bytes.find("\\line"), std::string::npos);
    EXPECT_TRUE(bytes.ends_with("}\r\n"));
}

TEST(TextSave, HeaderDocumentFooterWithoutSoftBreaks) {
    const TypedPage screen = Screen(u"Die Silben-\\line trennung\\par zwei", u"Kopf", u"");
    const LineList shown = TextSaveLines(screen, false);
    EXPECT_EQ(shown, (LineList{u"Kopf", u"Die Silben-", u"trennung", u"zwei"}));  // empty footer: no line
    EXPECT_EQ(TextSaveLines(screen, true), (LineList{u"Kopf", u"Die Silbentrennung", u"zwei"}));
}

TEST(TextSave, EncodingsAndLineEnds) {
    const LineList lines{u"Gr\u00FC\u00DFe \u03B1", u""};
    EXPECT_EQ(EncodeLines(lines, TextEncoding::Cp1252), "Gr\xFC\xDF" "e ?\r\n\r\n");
    EXPECT_EQ(EncodeLines(lines, TextEncoding::Utf8), "Gr\xC3\xBC\xC3\x9F" "e \xCE\xB1\r\n\r\n");
}

// A page whose text shows exactly these lines, each a paragraph of its own;
// a line that ends in a soft break is a soft line.
TypedPage PageShowing(const LineList& shown) {
    TypedPage page;
    for (const std::u16string& line : shown) {
        const bool soft = !line.empty() && line.back() == kSoftBreak;
        page.text.paragraphs.push_back(Paragraph{{}, {Run{line, CharFormat{}}}});
        TypedLine& l = page.text.lines.emplace_back();
        l.paragraph = page.text.paragraphs.size() - 1;
        l.end = soft ? line.size() - 1 : line.size();
        l.ending = soft ? LineEnd::Soft : LineEnd::Hard;
    }
    return page;
}

// The text file's bytes come from the shown lines as from their copy with the
// soft breaks taken out: one that ends a line, one inside a line (never made
// by the screen, but kept out all the same) and none.
TEST(TextSave, ShownLinesEncodedAsTheirSavedLines) {
    const LineList shown{u"Die Silben-\v", u"", u"\v", u"a\vb", u"\u00E4\u03B1\v\v", u"trennung"};
    const TypedPage page = PageShowing(shown);
    ASSERT_EQ(ShownTextLines(page), shown);
    for (const auto encoding : {TextEncoding::Cp1252, TextEncoding::Utf8}) {
        std::size_t lost = 0, lostSaved = 0;
        EXPECT_EQ(EncodeShownText(page, encoding, &lost), EncodeLines(TextSaveLines(shown, false), encoding, &lostSaved));
        EXPECT_EQ(lost, lostSaved);
    }
}

// The text files written straight from the page are those of its shown lines:
// soft breaks, hyphens at a line's end (joined or protected in float text),
// runs of another format inside a line, a character pair split between two
// runs, header and footer lines, empty parts.
TEST(TextSave, TheFilesFromThePageAreThoseOfItsShownLines) {
    const TypedPage pages[] = {
        Screen(u"Die Silben-\\line trennung\\par 1990-\\line 1995\\par", u"Kopf- und Fuss", u"Fuss -"),
        Screen(u"a{\\b fett}b \\line {\\ul \\u55357?}{\\b \\u56832?}\\par\\par  -  \\line", u"", u""),
        Screen(u"", u"", u""),
        Screen(u"x-\\line\\line -\\par\\page y", u"", u"Seite %1"),
    };
    for (const TypedPage& page : pages) {
        for (const auto encoding : {TextEncoding::Cp1252, TextEncoding::Utf8}) {
            std::size_t lost = 0, lostFromLines = 0;
            EXPECT_EQ(EncodeShownText(page, encoding, &lost), EncodeLines(TextSaveLines(page, false), encoding, &lostFromLines));
            EXPECT_EQ(lost, lostFromLines);
        }
        LineList shown = ShownTextLines(page);
        EXPECT_EQ(FloatShownText(page), FloatPlainText(shown));
    }
}

// A text written whole gives the bytes of its lines split and written one by
// one: every kind of line end becomes CR LF, the last line gets one too.
TEST(TextSave, TextWrittenWholeAsItsLines) {
    const std::u16string high(1, char16_t{0xD83D}), low(1, char16_t{0xDE00});
    const std::u16string texts[] = {
        u"",    u"a",       u"a\r\n",     u"a\rb\nc\r\nd", u"\r\n\r\n", u"\n\r", u"a\r\r\nb",
        u"x" + high + u"\r\n" + low + u"y",  // a pair cut by a line end stays two halves
        u"\u00C4\u03B1 \u20AC\r\n",        u"soft\v\r\nline", u"\U0001F600\r\n",
    };
    for (const auto encoding : {TextEncoding::Cp1252, TextEncoding::Utf8})
        for (const std::u16string& text : texts)
            EXPECT_EQ(EncodeText(text, encoding), EncodeLines(SplitLines(text), encoding)) << U16ToUtf8(text);
}

// The writers of one document together give what each gives alone, in any
// order and mix, in both text encodings.
TEST(Writers, DocumentBytesAreEachWritersBytes) {
    const auto byName = [](std::initializer_list<std::string_view> names) {
        std::vector<const Writer*> list;
        for (const std::string_view n : names) list.push_back(FindWriter(n));
        return list;
    };
    std::vector<const Writer*> every;
    for (const Writer& w : Writers()) every.push_back(&w);
    const std::vector<const Writer*> sets[] = {
        AllTypesWriters(),
        every,
        byName({"txt-float", "rtf-float", "txt", "rtf"}),
        byName({"rtf-float", "rtf-float", "txt"}),
        byName({"txt-float"}),
    };
    for (const test::SampleDocument& sample : test::AllSampleDocuments()) {
        ConvertedDocument d;
        d.conversion.page = sample.page;
        d.fonts = sample.fonts;
        d.document.header = sample.header;
        for (const auto encoding : {TextEncoding::Cp1252, TextEncoding::Utf8}) {
            const WriteOptions options{encoding};
            for (const auto& set : sets) {
                const std::vector<std::string> files = WriteDocumentBytes(d, set, options);
                ASSERT_EQ(files.size(), set.size());
                for (std::size_t i = 0; i < set.size(); ++i)
                    EXPECT_EQ(files[i], WriteFile(*set[i], d, options)) << sample.Label() << " " << set[i]->name;
            }
        }
    }
}

TEST(SaveDecisions, HeaderFieldContent) {
    const std::uint8_t empty[4] = {0, 'x', 0, 0}, blanks[3] = {' ', ' ', 0}, text[3] = {' ', 'A', 0};
    EXPECT_FALSE(FieldHasContent(empty));
    EXPECT_FALSE(FieldHasContent(blanks));
    EXPECT_TRUE(FieldHasContent(text));
}

TEST(ExportNames, CleanName) {
    struct Case {
        std::u16string in, expected;
    };
    const Case cases[] = {
        {u"  BRIEF   ", u"BRIEF"},
        {u"a\\b/c?d=e$f<g>h+i*j:k;l|m%n", u"a_b_c_d_e_f_g_h_i_j_k_l_m_n"},
        {u"O\u00B4Neil `x` \"y\"", u"O'Neil 'x' 'y'"},
        {u"tab\there\u0001", u"tab_here_"},         // control characters
        {u"\u03B1\u03B2", u"\u03B1\u03B2"},            // Greek stays Greek
        {u"", u"_"},
        {u"   ", u"_"},
        {u"..", u"__"},
        {u".", u"_"},
        {u"..a", u"..a"},
    };
    for (const auto& c : cases) EXPECT_EQ(CleanName(c.in), c.expected) << U16ToUtf8(c.in);
    // Cut so that a number and an ending still fit into 255 characters.
    EXPECT_EQ(CleanName(std::u16string(300, u'x')).size(), 255u - kNameRoom - 1);
}

TEST(ExportNames, OutputFolder) {
    EXPECT_EQ(OutputFolder("/d/hd-001.img"), fs::path("/d/hd-001"));
    EXPECT_EQ(OutputFolder("/d/DISK.IMG"), fs::path("/d/DISK"));
    EXPECT_EQ(OutputFolder("/d/ab"), fs::path("/d/"));
}

TEST(ExportNames, NumberingSkipsExistingNamesUpTo255) {
    test::TempDir dir;
    const fs::path f = dir.Path();
    const auto free = [&](std::vector<std::u16string_view> endings) { return FreeDocumentNumber(f, u"BRIEF", endings); };
    EXPECT_EQ(free({u".rtf"}), 0u);
    EXPECT_EQ(NumberedFileName(f, u"BRIEF", 0, u".F.txt"), f / "BRIEF.F.txt");
    std::ofstream(f / "BRIEF.rtf").put('x');
    EXPECT_EQ(free({u".rtf"}), 1u);
    EXPECT_EQ(NumberedFileName(f, u"BRIEF", 1, u".rtf"), f / "BRIEF.1.rtf");
    EXPECT_EQ(free({u".F.rtf"}), 0u);
    EXPECT_EQ(free({u".rtf", u".F.rtf"}), 1u);  // one number for all of a document's files
    std::ofstream(f / "BRIEF.F.rtf").put('x');
    EXPECT_EQ(free({u".F.rtf"}), 1u);
    EXPECT_EQ(NumberedFileName(f, u"BRIEF", 1, u".F.rtf"), f / "BRIEF.1.F.rtf");
    for (unsigned n = 1; n <= 255; ++n) std::ofstream(f / ("BRIEF." + std::to_string(n) + ".rtf")).put('x');
    EXPECT_EQ(free({u".rtf"}), std::nullopt);
    EXPECT_EQ(free({u".txt"}), 0u);
    EXPECT_EQ(free({u".txt", u".rtf"}), std::nullopt);
}

TEST(OutputFiles, NeverOverwriteUnlessReplacing) {
    test::TempDir dir;
    const fs::path file = dir.Path() / "a.txt";
    EXPECT_TRUE(WriteNewFile(file, "one").ok);
    const WriteResult again = WriteNewFile(file, "two");
    EXPECT_FALSE(again.ok);
    EXPECT_NE(again.error.find("a.txt"), std::string::npos);
    EXPECT_EQ(test::ReadAll(file), "one");
    EXPECT_TRUE(ReplaceFile(file, "three").ok);
    EXPECT_EQ(test::ReadAll(file), "three");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

    const WriteResult noFolder = WriteNewFile(dir.Path() / "missing" / "b.txt", "x");
    EXPECT_FALSE(noFolder.ok);
    EXPECT_NE(noFolder.error.find("missing"), std::string::npos);
    std::ofstream(dir.Path() / "plain").put('x');
    EXPECT_FALSE(MakeFolder(dir.Path() / "plain").ok);
    EXPECT_TRUE(MakeFolder(dir.Path() / "x" / "y").ok);
    EXPECT_TRUE(MakeFolder(dir.Path() / "x" / "y").ok);
}

#if defined(WP1_PDF)
// A fuzzed image whose documents set many type sizes and hold characters the
// mono face lacks: the PDF writer went back from the fallback face to a
// scaled font the drawing context had already let go, and the program aborted.
TEST(PdfWriter, CharactersFromTheFallbackFaceAmongManySizes) {
    const DiskImage image(test::ReadFile(fs::path(WP1_SOURCE_DIR) / "tests" / "data" / "pdf-many-sizes.img"));
    const ImageDocuments docs = ReadImageDocuments(image, {true});
    const Writer* pdf = FindWriter("pdf");
    ASSERT_NE(pdf, nullptr);
    std::size_t written = 0;
    for (const ImageDocument& doc : docs.documents) {
        if (doc.read.bytes.empty()) continue;
        const ConvertedDocument files = ConvertForWriting(doc.document, {}, {}, &doc.read);
        for (const std::string& bytes : WriteDocumentBytes(files, std::vector<const Writer*>{pdf}, {})) {
            EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
            ++written;
        }
    }
    EXPECT_GT(written, 0u);
}
#endif

}  // namespace
}  // namespace wp1
