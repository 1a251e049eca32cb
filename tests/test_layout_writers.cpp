// The layout writers (ODT, DOCX, HTML, Markdown) on the bundled samples:
// golden files, the page as the XML gives it, and the pieces they are built of.
//
// Golden files live in tests/data/golden-layout/<sample>/: an ODT or DOCX file
// as the folder of its zip entries (so a change shows entry by entry), HTML and
// Markdown as files. Run with WP1_UPDATE_GOLDEN=1 to write them anew after an
// intended change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "export/LayoutModel.h"
#include "export/LayoutWriters.h"
#include "export/XmlWriter.h"
#include "export/Zip.h"
#include "support/DocumentBuilder.h"
#include "support/ScratchDir.h"
#include "support/StreamBuilder.h"
#include "support/Unzip.h"
#include "support/SampleDocument.h"
#include "support/XmlQuery.h"
#include "test_export_support.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;
using test::SampleDocument;

// One layout writer under test: its file type, the function that writes a document's bytes, and
// whether those bytes are a zip to be split into entries.
struct Writer {
    const char* type;
    std::function<std::string(const LayoutWriterInput&)> write;
    bool zipped;
};

// The four writers, built once; the tests and the golden files go through them in this order.
const std::vector<Writer>& Writers() {
    static const std::vector<Writer> writers{
        {"odt", WriteOdt, true}, {"docx", WriteDocx, true}, {"html", WriteHtml, false}, {"md", WriteMarkdown, false}};
    return writers;
}

// Writes d with the writer named type; an unknown type gives an empty string.
std::string Write(const SampleDocument& d, const char* type) {
    const LayoutWriterInput input{d.page, d.header, d.fonts};
    for (const Writer& w : Writers())
        if (std::string(w.type) == type) return w.write(input);
    return {};
}

// A zip's entries by name.
std::map<std::string, std::string> Entries(const std::string& zip) {
    std::map<std::string, std::string> out;
    for (ZipEntry& e : UnzipBytes(zip)) out[e.name] = std::move(e.data);
    return out;
}

// An empty entry name returns the writer's whole output. Otherwise the zip is opened and the named
// entry returned, or an empty string when no such entry exists, since map's operator[] inserts a
// default.
std::string Part(const SampleDocument& d, const char* type, const std::string& entry) {
    const std::string bytes = Write(d, type);
    return entry.empty() ? bytes : Entries(bytes)[entry];
}

// ---------------------------------------------------------------- golden files

bool Updating() {
    // Only the exact value 1 turns updating on; any other value, or none, leaves the golden files
    // untouched.
    const char* v = std::getenv("WP1_UPDATE_GOLDEN");
    return v && std::string(v) == "1";
}

// Every file a sample's documents give, by path under the sample's golden folder.
std::map<std::string, std::string> Produced(const std::vector<SampleDocument>& docs) {
    std::map<std::string, std::string> files;
    for (const SampleDocument& d : docs) {
        const LayoutWriterInput input{d.page, d.header, d.fonts};
        for (const Writer& w : Writers()) {
            // A plain output is keyed by document name, a dot and the type. A zipped one becomes
            // one key per entry below that name, matching the folders under the golden directory.
            const std::string name = d.document + "." + w.type;
            const std::string bytes = w.write(input);
            if (!w.zipped) {
                files[name] = bytes;
                continue;
            }
            const auto entries = Entries(bytes);
            // Output that unzips to nothing is flagged here; it then adds no files, and the
            // comparison reports the golden entries as not written.
            EXPECT_FALSE(entries.empty()) << d.Label() << ": " << w.type << " is no zip";
            for (const auto& [entry, data] : entries) files[name + "/" + entry] = data;
        }
    }
    return files;
}

std::map<std::string, std::string> GoldenFiles(const fs::path& folder) {
    std::map<std::string, std::string> files;
    // The error_code overloads keep a missing folder from throwing; the result is simply empty,
    // and the caller reports that.
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) files[fs::relative(it->path(), folder).generic_string()] = test::ReadAll(it->path());
    return files;
}

TEST(LayoutGoldenFiles, EverySampleDocumentInEachNewType) {
    const auto docs = test::AllSampleDocuments();
    // Without samples there is nothing to compare, so the test is skipped instead of failed.
    if (docs.empty()) GTEST_SKIP() << "no samples under samples/ (tools/make_samples writes them)";
    std::map<std::string, std::vector<SampleDocument>> bySample;
    // Documents are grouped by the sample image they come from, one golden folder per image.
    for (const SampleDocument& d : docs) bySample[d.file].push_back(d);
    const fs::path root = fs::path(WP1_SOURCE_DIR) / "tests" / "data" / "golden-layout";
    for (const auto& [sample, sampleDocs] : bySample) {
        const auto produced = Produced(sampleDocs);
        const fs::path golden = root / sample;
        if (Updating()) {
            // Updating clears the folder first so that files no longer produced do not linger,
            // then writes every produced file and compares nothing.
            fs::remove_all(golden);
            for (const auto& [name, bytes] : produced) {
                fs::create_directories((golden / name).parent_path());
                test::WriteAll(golden / name, bytes);
            }
            continue;
        }
        const auto expected = GoldenFiles(golden);
        ASSERT_FALSE(expected.empty()) << "no golden files for " << sample
                                       << "; run the tests with WP1_UPDATE_GOLDEN=1 to write them";
        // Every golden file must be produced byte for byte; the loop after this one checks the
        // reverse, so an extra output fails too.
        for (const auto& [name, bytes] : expected) {
            const auto it = produced.find(name);
            if (it == produced.end()) {
                ADD_FAILURE() << sample << ": " << name << " was not written";
            } else {
                EXPECT_TRUE(it->second == bytes) << sample << ": " << name << " differs from " << (golden / name)
                                                 << " (WP1_UPDATE_GOLDEN=1 rewrites it)";
            }
        }
        for (const auto& [name, bytes] : produced)
            EXPECT_TRUE(expected.contains(name)) << sample << ": unexpected output " << name;
    }
}

TEST(LayoutWriters, SameDocumentSameBytesAndWellFormedParts) {
    for (const SampleDocument& d : test::AllSampleDocuments()) {
        for (const Writer& w : Writers()) {
            const LayoutWriterInput input{d.page, d.header, d.fonts};
            // Writing the same input twice must give identical bytes, which the golden comparison
            // relies on.
            EXPECT_EQ(w.write(input), w.write(input)) << d.Label() << " " << w.type;
            if (!w.zipped) continue;
            for (const auto& [name, data] : Entries(w.write(input))) {
                if (name.ends_with(".xml") || name.ends_with(".rels")) {
                    EXPECT_TRUE(test::XPathValues(data, "/*")) << d.Label() << " " << w.type << ": " << name;
                }
            }
        }
    }
}

TEST(LayoutWriters, OdtStartsWithItsStoredMimeType) {
    const SampleDocument brief = test::LoadSampleDocument("deutsch.img", "BRIEF");
    const auto entries = UnzipBytes(Write(brief, "odt"));
    ASSERT_FALSE(entries.empty());
    // The mimetype entry must come first and be stored uncompressed.
    EXPECT_EQ(entries.front().name, "mimetype");
    EXPECT_TRUE(entries.front().stored);
    EXPECT_EQ(entries.front().data, "application/vnd.oasis.opendocument.text");
}

// ---------------------------------------------------------------- the page in the XML

struct XmlCase {
    const char* document;  // image:name
    const char* type;
    const char* entry;  // zip entry, "" for the file itself
    const char* xpath;
    std::vector<std::string> expected;  // the values selected, in document order
};

// Splits "image:name" at the first colon, as in deutsch.img:BRIEF, into the sample file and the
// document name.
SampleDocument Load(const std::string& label) {
    const std::size_t colon = label.find(':');
    return test::LoadSampleDocument(label.substr(0, colon), label.substr(colon + 1));
}

TEST(LayoutWriters, PageLayoutInTheXml) {
    // In DOCX, w:sz is in half-points and line spacing in twentieths of a point, so 8 pt gives 16
    // and 24 pt gives 480. A stop at column 50 of 12 per inch lies 50 × 120 = 6000 twips in, which
    // is 6000 / 1440 = 4.1667 in for ODT. BRIEF's right margin is A4's 11906 twips less column 70
    // at 10 per inch, 70 × 144 = 10080: 1826 twips, or 1.2681 in.
    const std::vector<XmlCase> cases{
        // FORMULAE: 15 per inch (8 pt), double spacing (24 pt lines).
        {"english.img:FORMULAE", "odt", "styles.xml", "//style:default-style/style:text-properties/@fo:font-size", {"8pt"}},
        {"english.img:FORMULAE", "odt", "styles.xml", "//style:default-style/style:paragraph-properties/@fo:line-height",
         {"24pt"}},
        {"english.img:FORMULAE", "odt", "content.xml",
         "count(//office:automatic-styles/style:style/style:paragraph-properties[@fo:line-height!='24pt'])", {"0"}},
        {"english.img:FORMULAE", "docx", "word/styles.xml", "//w:rPrDefault//w:sz/@w:val", {"16"}},
        {"english.img:FORMULAE", "docx", "word/styles.xml", "//w:pPrDefault//w:spacing/@*[local-name()='line' or local-name()='lineRule']",
         {"480", "exact"}},
        {"english.img:FORMULAE", "docx", "word/document.xml", "count(//w:body/w:p/w:pPr/w:spacing)", {"0"}},
        // RECHNUNG: the five amounts on a decimal stop at column 50 of 12 per inch.
        {"deutsch.img:RECHNUNG", "odt", "content.xml",
         "//office:automatic-styles/style:style/style:paragraph-properties/style:tab-stops/"
         "style:tab-stop[@style:type='char']/@style:position",
         {"4.1667in"}},
        {"deutsch.img:RECHNUNG", "odt", "content.xml",
         "//style:tab-stop[@style:type='char']/@style:char", {","}},
        {"deutsch.img:RECHNUNG", "odt", "content.xml", "count(//text:p[.//text:tab])", {"5"}},
        {"deutsch.img:RECHNUNG", "docx", "word/document.xml", "//w:p[w:r/w:tab]/w:pPr/w:tabs/w:tab/@w:pos",
         {"6000", "6000", "6000", "6000", "6000"}},
        {"deutsch.img:RECHNUNG", "docx", "word/document.xml", "//w:p[w:r/w:tab]/w:pPr/w:tabs/w:tab/@w:val",
         {"decimal", "decimal", "decimal", "decimal", "decimal"}},
        {"deutsch.img:RECHNUNG", "docx", "word/settings.xml", "//w:decimalSymbol/@w:val", {","}},
        // BRIEF: A4, left margin at column 10 and right at 70 of 10 per inch,
        // three lines above the header line and two below it.
        {"deutsch.img:BRIEF", "odt", "styles.xml", "//style:page-layout-properties/@fo:page-width", {"210mm"}},
        {"deutsch.img:BRIEF", "odt", "styles.xml", "//style:page-layout-properties/@fo:page-height", {"297mm"}},
        {"deutsch.img:BRIEF", "odt", "styles.xml",
         "//style:page-layout-properties/@*[starts-with(local-name(), 'margin-')]",
         {"0.5in", "0.5in", "1in", "1.2681in"}},
        {"deutsch.img:BRIEF", "odt", "styles.xml", "//style:header-style//@fo:margin-bottom", {"0.3333in"}},
        {"deutsch.img:BRIEF", "docx", "word/document.xml", "//w:sectPr/w:pgSz/@*", {"11906", "16838"}},
        {"deutsch.img:BRIEF", "docx", "word/document.xml", "//w:sectPr/w:pgMar/@*",
         {"1440", "1826", "1440", "1440", "720", "720", "0"}},
        // Header and footer: the page number as a field.
        {"deutsch.img:BRIEF", "odt", "styles.xml", "//style:header/text:p", {"Seite 1 "}},
        {"deutsch.img:BRIEF", "odt", "styles.xml", "count(//style:header//text:page-number)", {"1"}},
        {"deutsch.img:BRIEF", "docx", "word/header1.xml", "//w:fldSimple/@w:instr", {" PAGE "}},
        {"deutsch.img:RECHNUNG", "odt", "styles.xml", "//style:footer/text:p", {"Seite 1 von 1"}},
        {"deutsch.img:RECHNUNG", "docx", "word/footer1.xml", "//w:fldSimple", {"1"}},
        // The page break of BRIEF, before "Anlage".
        {"deutsch.img:BRIEF", "docx", "word/document.xml", "//w:p[w:pPr/w:pageBreakBefore]", {"Anlage"}},
        // The corrupt-text notice of NOTIZ stays, marked.
        {"deutsch.img:NOTIZ", "odt", "content.xml", "//text:span[@text:style-name='Corrupt_20_text']",
         {"[corrupt text #1 skipped 8 chars]"}},
        {"deutsch.img:NOTIZ", "docx", "word/document.xml", "//w:r[w:rPr/w:rStyle/@w:val='CorruptText']",
         {"[corrupt text #1 skipped 8 chars]"}},
    };
    // Each sample document is loaded once and reused by every case naming it.
    std::map<std::string, SampleDocument> docs;
    for (const XmlCase& c : cases) {
        if (!docs.contains(c.document)) docs.emplace(c.document, Load(c.document));
        const std::string xml = Part(docs.at(c.document), c.type, c.entry);
        const auto values = test::XPathValues(xml, c.xpath);
        // No value at all means the part was not XML or the XPath was invalid; either stops the
        // test, since comparing the values would be meaningless.
        ASSERT_TRUE(values) << c.document << " " << c.type << " " << c.entry << ": not XML or bad path " << c.xpath;
        EXPECT_EQ(*values, c.expected) << c.document << " " << c.type << " " << c.entry << ": " << c.xpath;
    }
}

// Paragraphs in a row that look the same share one style, but the first
// carries the page numbers' start and so has a style of its own.
TEST(LayoutWriters, OnlyTheFirstParagraphStartsThePageNumbers) {
    test::StreamBuilder s;
    s.Format(10, 70, 24, 1, 0, {});
    for (const char16_t* line : {u"Erste Zeile", u"Zweite Zeile", u"Dritte Zeile"})
        s.LineStart().Text(line).ParagraphEnd();
    s.End();
    const std::vector<std::uint8_t> bytes = test::DocumentBuilder()
                                                .Page(3, 3, 2, 2, 58)
                                                .HeaderLine({}, test::StreamBuilder().Text(u"Seite %3 ").Data())
                                                .Columns(10, 70, 24)
                                                .Stream(s.Data())
                                                .PadTo(256)
                                                .Build();
    // The built bytes are written to a scratch file because the document is loaded from a file on
    // disk.
    const test::ScratchDir dir("layout_page_start");
    const std::filesystem::path file = dir.Path() / "seiten.wp1";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const SampleDocument d = test::LoadDocumentFile(file);
    const std::string content = Part(d, "odt", "content.xml");
    // Selects the paragraphs whose style sets a page number of 3; only the first paragraph may
    // carry it.
    const auto starting = test::XPathValues(
        content, "//text:p[@text:style-name=//style:style[style:paragraph-properties/@style:page-number='3']/@style:name]");
    ASSERT_TRUE(starting);
    EXPECT_EQ(*starting, std::vector<std::string>{"Erste Zeile"});
    // Takes the style of the second paragraph and collects every paragraph using it: the second
    // and third must share it.
    const auto others = test::XPathValues(content, "//text:p[@text:style-name=//text:p[2]/@text:style-name]");
    ASSERT_TRUE(others);
    ASSERT_GE(others->size(), 2u);
    EXPECT_EQ((*others)[0], "Zweite Zeile");
    EXPECT_EQ((*others)[1], "Dritte Zeile");
}

TEST(LayoutWriters, HtmlCarriesPageAndPitchInItsStyleSheet) {
    struct Case {
        const char* document;
        std::vector<std::string> contains;
    };
    const std::vector<Case> cases{
        {"english.img:FORMULAE", {"font-size: 8pt", "line-height: 24pt", "\u03B1 + \u03B2 + \u03B3 = 180\u00B0",
                                  "\u03C0r<sup>2</sup>", "H<sub>2</sub>O"}},
        {"deutsch.img:BRIEF", {"@page { size: 210mm 297mm; margin: 36pt 91.3pt 36pt 72pt; }", "font-size: 12pt",
                               "Seite <span class=\"page-number\">1</span>", "<b><u>Ihre Anfrage vom 2. M\u00E4rz</u></b>",
                               "<p class=\"c\" style=\"break-before:page;\">Anlage</p>"}},
        {"deutsch.img:NOTIZ", {"<mark class=\"corrupt\">[corrupt text #1 skipped 8 chars]</mark>"}},
    };
    for (const Case& c : cases) {
        // Each piece must appear verbatim: page size and margins as CSS, the pitch as a font size,
        // sub- and superscripts, the page number as a span and the page break as an inline style.
        const std::string html = Write(Load(c.document), "html");
        for (const std::string& piece : c.contains)
            EXPECT_NE(html.find(piece), std::string::npos) << c.document << " lacks " << piece;
    }
}

// The daisywheel font's name comes from the settings; in the style sheet it
// must not end the string or the element.
TEST(LayoutWriters, FontNameStaysInsideTheStyleSheet) {
    SampleDocument brief = test::LoadSampleDocument("deutsch.img", "BRIEF");
    // The name holds a quote and markup that would end the string and the style element if written
    // unchanged.
    brief.fonts.f10 = u"Mono\" </style><script>x()</script>";
    const std::string html = Write(brief, "html");
    // find and rfind meet only when </style> occurs at most once, so the name added no closing tag
    // of its own.
    EXPECT_EQ(html.find("</style>"), html.rfind("</style>"));
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    // Quotes and angle brackets are dropped from the name, the text between them stays, and
    // Courier New follows as the fallback family.
    EXPECT_NE(html.find("font-family: \"Mono /stylescriptx()/script\", \"Courier New\""), std::string::npos);
}

// A decimal tab in the paragraph "Versand" (before the first stop) still goes to
// the column the other amounts stand in.
TEST(LayoutWriters, DecimalTabsOfOneColumnShareTheirStop) {
    const SampleDocument invoice = test::LoadSampleDocument("deutsch.img", "RECHNUNG");
    const layout::Layout l = layout::MakeLayout({invoice.page, invoice.header, invoice.fonts});
    std::set<int> stops;
    // Every paragraph holding a tab must carry exactly one decimal stop; the set collects the
    // stops' positions.
    for (const layout::Para& p : l.body)
        if (p.Text().find(u'\t') != std::u16string::npos) {
            ASSERT_EQ(p.tabs.size(), 1u) << "the stop at column 10 would catch the tab first";
            EXPECT_TRUE(p.tabs[0].decimal);
            stops.insert(p.tabs[0].twips);
        }
    // Column 50 at 120 twips per column is 6000 twips, one stop shared by all the amounts.
    EXPECT_EQ(stops, std::set<int>{50 * 120});
}

// An edited text has no layout as typed: the writers take the text as shown
// (the decimal tab a blank) and keep the page.
TEST(LayoutWriters, EditedTextIsWrittenAsShown) {
    SampleDocument invoice = test::LoadSampleDocument("deutsch.img", "RECHNUNG");
    TypedPart edited;
    // Keeping only the paragraphs and splitting them into lines anew leaves the edited text
    // without its typed layout.
    edited.paragraphs = invoice.page.text.paragraphs;
    edited.lines = SplitIntoLines(edited.paragraphs);
    invoice.page.text = std::move(edited);
    const std::string document = Part(invoice, "docx", "word/document.xml");
    // No decimal tab is written, the amount follows Papier's text after a blank, and the page's
    // left margin stays.
    EXPECT_EQ(test::XPathValues(document, "count(//w:tab[@w:val='decimal'])"), std::vector<std::string>{"0"});
    EXPECT_EQ(test::XPathValues(document, "//w:p[starts-with(., 'Papier')]"),
              std::vector<std::string>{"Papier, 500 Blatt 9,80"});
    EXPECT_EQ(test::XPathValues(document, "//w:pgMar/@w:left"), std::vector<std::string>{"960"});
}

TEST(LayoutModel, PaperFromLinesPerPage) {
    struct Case {
        unsigned lines;
        std::string_view name;
        int width, height;
        bool landscape;
    };
    // Each line count picks a paper size in twips; 35 lines give A5 landscape, wider than high,
    // and 71 and 0 give A4 portrait.
    const Case cases[] = {{70, "A4", 11906, 16838, false}, {35, "A5", 11906, 8391, true},
                          {60, "B5", 9979, 14173, false},  {85, "B4", 14173, 20013, false},
                          {66, "Letter", 12240, 15840, false}, {71, "A4", 11906, 16838, false},
                          {0, "A4", 11906, 16838, false}};
    for (const Case& c : cases) {
        const layout::Paper p = layout::PaperForLines(c.lines);
        EXPECT_EQ(p.name, c.name) << c.lines;
        EXPECT_EQ(p.widthTwips, c.width) << c.lines;
        EXPECT_EQ(p.heightTwips, c.height) << c.lines;
        EXPECT_EQ(p.landscape, c.landscape) << c.lines;
    }
}

TEST(LayoutModel, NumbersKeepFourDecimalsAtMost) {
    // Values are twips, 1440 to the inch and 20 to the point: 1826 is 1.2681 in after rounding to
    // four places, and 91.3 pt.
    EXPECT_EQ(layout::Inches(1440), "1in");
    EXPECT_EQ(layout::Inches(1826), "1.2681in");
    EXPECT_EQ(layout::Inches(-720), "-0.5in");
    EXPECT_EQ(layout::Points(480), "24pt");
    EXPECT_EQ(layout::Points(1826), "91.3pt");
    EXPECT_EQ(layout::Number(2159, 1, 10), "215.9");
}

TEST(XmlWriter, EscapesMarkupAndDropsWhatXmlCannotHold) {
    XmlWriter x(XmlWriter::Kind::Fragment);
    // The attribute escapes the quote, <, & and >; the text escapes <, & and >. U+0001, U+000B and
    // U+FFFE are dropped, the tab is kept, U+1D70B is written as its four UTF-8 bytes F0 9D 9C 8B,
    // and an element without content closes itself.
    x.Open("p").Attr("a", u"\"<&>\"").Text(u"a<b & c>\u0001\u000B\uFFFE\U0001D70B\t").Open("e").Close();
    EXPECT_EQ(x.Finish(), "<p a=\"&quot;&lt;&amp;&gt;&quot;\">a&lt;b &amp; c&gt;\xF0\x9D\x9C\x8B\t<e/></p>");
}

TEST(Zip, EntriesComeBackInOrderWithTheirBytes) {
    // The cases cover a short text entry, a 20000-byte entry holding a zero byte, an empty entry
    // and a UTF-8 name.
    const std::vector<ZipEntry> entries{{"mimetype", "text/plain"},
                                        {"a/b.xml", std::string(20000, 'x') + std::string(1, '\0') + "y"},
                                        {"empty", ""},
                                        {"\xC3\xA4/\xC3\xBC.txt", "\xC3\xA4"}};  // a UTF-8 name
    const std::string zip = ZipBytes(entries);
    ASSERT_FALSE(zip.empty());
    // Zipping the same entries twice gives identical bytes.
    EXPECT_EQ(zip, ZipBytes(entries));
    const auto back = UnzipBytes(zip);
    ASSERT_EQ(back.size(), entries.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].name, entries[i].name);
        EXPECT_EQ(back[i].data, entries[i].data);
    }
    for (const ZipEntry& e : back) EXPECT_TRUE(e.stored) << e.name << ": readers take the parts as they are";
    // Bytes that are no zip unzip to no entries, not to an error.
    EXPECT_TRUE(UnzipBytes("no zip at all").empty());
}

// The checksum a reader checks each entry against, at lengths below, at and
// past one eight-byte step; the local header holds it at offset 14.
TEST(Zip, EntryChecksumsAreTheStandardCrc32) {
    struct Case {
        std::string data;
        std::uint32_t crc;
    };
    // 0xCBF43926 for "123456789" is the standard CRC-32 check value.
    const Case cases[] = {
        {"a", 0xE8B7BE43u},
        {"1234567", 0x5003699Fu},
        {"12345678", 0x9AE0DAAFu},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(1, '\xFF'), 0xFF000000u},
    };
    for (const Case& c : cases) {
        // One entry per case, so its local header opens the zip and its checksum sits at bytes 14
        // to 17.
        const std::string zip = ZipBytes({{"x", c.data}});
        ASSERT_GE(zip.size(), 18u);
        std::uint32_t crc = 0;
        // The four bytes are little-endian: reading from offset 17 down to 14 shifts each earlier
        // byte into a lower position.
        for (int i = 3; i >= 0; --i) crc = crc << 8 | static_cast<unsigned char>(zip[14 + static_cast<std::size_t>(i)]);
        EXPECT_EQ(crc, c.crc) << c.data;
    }
}

}  // namespace
}  // namespace wp1
