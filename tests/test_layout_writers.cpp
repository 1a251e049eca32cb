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
#include "base/wbasic.h"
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

struct Writer {
    const char* type;
    std::function<std::string(const LayoutWriterInput&)> write;
    bool zipped;
};

const std::vector<Writer>& Writers() {
    static const std::vector<Writer> writers{
        {"odt", WriteOdt, true}, {"docx", WriteDocx, true}, {"html", WriteHtml, false}, {"md", WriteMarkdown, false}};
    return writers;
}

std::string Write(const SampleDocument& d, const char* type) {
    const LayoutWriterInput input = d.Input();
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

std::string Part(const SampleDocument& d, const char* type, const std::string& entry) {
    const std::string bytes = Write(d, type);
    return entry.empty() ? bytes : Entries(bytes)[entry];
}

// ---------------------------------------------------------------- golden files

bool Updating() {
    const char* v = std::getenv("WP1_UPDATE_GOLDEN");
    return v && std::string(v) == "1";
}

// Every file a sample's documents give, by path under the sample's golden folder.
std::map<std::string, std::string> Produced(const std::vector<SampleDocument>& docs) {
    std::map<std::string, std::string> files;
    for (const SampleDocument& d : docs) {
        const LayoutWriterInput input = d.Input();
        for (const Writer& w : Writers()) {
            const std::string name = d.document + "." + w.type;
            const std::string bytes = w.write(input);
            if (!w.zipped) {
                files[name] = bytes;
                continue;
            }
            const auto entries = Entries(bytes);
            EXPECT_FALSE(entries.empty()) << d.Label() << ": " << w.type << " is no zip";
            for (const auto& [entry, data] : entries) files[name + "/" + entry] = data;
        }
    }
    return files;
}

std::map<std::string, std::string> GoldenFiles(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) files[fs::relative(it->path(), folder).generic_string()] = test::ReadAll(it->path());
    return files;
}

TEST(LayoutGoldenFiles, EverySampleDocumentInEachNewType) {
    const auto docs = test::AllSampleDocuments();
    if (docs.empty()) GTEST_SKIP() << "no samples under samples/ (tools/make_samples writes them)";
    std::map<std::string, std::vector<SampleDocument>> bySample;
    for (const SampleDocument& d : docs) bySample[d.file].push_back(d);
    const fs::path root = fs::path(WP1_SOURCE_DIR) / "tests" / "data" / "golden-layout";
    for (const auto& [sample, sampleDocs] : bySample) {
        const auto produced = Produced(sampleDocs);
        const fs::path golden = root / sample;
        if (Updating()) {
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
            const LayoutWriterInput input = d.Input();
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

SampleDocument Load(const std::string& label) {
    const std::size_t colon = label.find(':');
    return test::LoadSampleDocument(label.substr(0, colon), label.substr(colon + 1));
}

TEST(LayoutWriters, PageLayoutInTheXml) {
    const std::string blanks27(27, ' ');
    const std::vector<XmlCase> cases{
        // FORMULAE: 15 per inch (8 pt), double spacing (24 pt lines).
        {"english.img:FORMULAE", "odt", "styles.xml", "//style:default-style/style:text-properties/@fo:font-size", {"8pt"}},
        {"english.img:FORMULAE", "odt", "styles.xml", "//style:default-style/style:paragraph-properties/@fo:line-height",
         {"24pt"}},
        {"english.img:FORMULAE", "odt", "content.xml",
         "count(//office:automatic-styles/style:style/style:paragraph-properties[@fo:line-height])", {"0"}},
        {"english.img:FORMULAE", "docx", "word/styles.xml", "//w:rPrDefault//w:sz/@w:val", {"16"}},
        {"english.img:FORMULAE", "docx", "word/styles.xml", "//w:pPrDefault//w:spacing/@*[local-name()='line' or local-name()='lineRule']",
         {"480", "exact"}},
        {"english.img:FORMULAE", "docx", "word/document.xml", "count(//w:body/w:p/w:pPr/w:spacing)", {"0"}},
        // Every face named has the advance of 0.6 em: the size is the pitch.
        {"english.img:FORMULAE", "odt", "styles.xml", "//style:font-face/@svg:font-family", {"'Courier New'"}},
        {"english.img:FORMULAE", "docx", "word/styles.xml", "//w:rPrDefault//w:rFonts/@w:ascii", {"Courier New"}},
        // RECHNUNG: the amounts where the screen shows them, blanks and all.
        {"deutsch.img:RECHNUNG", "docx", "word/document.xml", "//w:p[starts-with(., 'Papier')]", {"Papier, 500 Blatt   9,80"}},
        {"deutsch.img:RECHNUNG", "odt", "content.xml", "//text:p[starts-with(., 'Papier')]/text:s/@text:c", {"2"}},
        // The tab stops as typed, in the paragraph style.
        {"deutsch.img:RECHNUNG", "odt", "styles.xml", "//style:style[@style:name='Standard']//style:tab-stop/@style:position",
         {"0.8333in", "4.1667in"}},
        {"deutsch.img:RECHNUNG", "docx", "word/styles.xml", "//w:style[@w:styleId='Normal']//w:tab/@w:pos", {"1200", "6000"}},
        // BRIEF: A4, left margin at column 10 and right at 70 of 10 per inch,
        // three lines above the header line and two below it, 58 lines of text.
        {"deutsch.img:BRIEF", "odt", "styles.xml", "//style:page-layout-properties/@fo:page-width", {"210mm"}},
        {"deutsch.img:BRIEF", "odt", "styles.xml", "//style:page-layout-properties/@fo:page-height", {"297mm"}},
        {"deutsch.img:BRIEF", "odt", "styles.xml",
         "//style:page-layout-properties/@*[starts-with(local-name(), 'margin-')]",
         {"0.5in", "0.5264in", "1in", "1.2681in"}},
        {"deutsch.img:BRIEF", "odt", "styles.xml", "//style:header-style//@fo:margin-bottom", {"0.3333in"}},
        {"deutsch.img:BRIEF", "docx", "word/document.xml", "//w:sectPr/w:pgSz/@*", {"11906", "16838"}},
        {"deutsch.img:BRIEF", "docx", "word/document.xml", "//w:sectPr/w:pgMar/@*",
         {"1440", "1826", "1478", "1440", "720", "758", "0"}},
        // Header and footer: the page number as a field, in the line styles.
        {"deutsch.img:BRIEF", "odt", "styles.xml", "//style:header/text:p", {"Seite 1"}},
        {"deutsch.img:BRIEF", "odt", "styles.xml", "count(//style:header//text:page-number)", {"1"}},
        {"deutsch.img:BRIEF", "odt", "styles.xml", "//style:style[@style:parent-style-name='Header']/@style:name", {"HP1"}},
        {"deutsch.img:BRIEF", "docx", "word/header1.xml", "//w:fldSimple/@w:instr", {" PAGE "}},
        {"deutsch.img:BRIEF", "docx", "word/header1.xml", "//w:pStyle/@w:val", {"Header"}},
        {"deutsch.img:RECHNUNG", "odt", "styles.xml", "//style:footer/text:p", {"Seite 1 von 1"}},
        {"deutsch.img:RECHNUNG", "docx", "word/footer1.xml", "//w:fldSimple", {"1"}},
        {"deutsch.img:RECHNUNG", "docx", "word/footer1.xml", "//w:pStyle/@w:val", {"Footer"}},
        // Typed lines stay lines: BRIEF's address is one paragraph of four.
        {"deutsch.img:BRIEF", "odt", "content.xml", "count(//text:p[starts-with(., 'Frau')]/text:line-break)", {"3"}},
        {"deutsch.img:BRIEF", "docx", "word/document.xml", "count(//w:p[starts-with(., 'Frau')]//w:br)", {"3"}},
        // The page break of BRIEF, before "Anlage", which keeps its column.
        {"deutsch.img:BRIEF", "docx", "word/document.xml", "//w:p[w:pPr/w:pageBreakBefore]", {blanks27 + "Anlage"}},
        // The corrupt-text notice of NOTIZ stays, marked.
        {"deutsch.img:NOTIZ", "odt", "content.xml", "//text:span[@text:style-name='Damage']",
         {"[corrupt text #1 skipped 8 chars]"}},
        {"deutsch.img:NOTIZ", "docx", "word/document.xml", "//w:r[w:rPr/w:rStyle/@w:val='Damage']",
         {"[corrupt text #1 skipped 8 chars]"}},
        // What an office program shows of the file: title, subject, language,
        // no compatibility mode of an older version.
        {"deutsch.img:BRIEF", "docx", "docProps/core.xml", "//dc:title | //dc:subject", {"BRIEF", "deutsch.img"}},
        {"deutsch.img:BRIEF", "docx", "word/styles.xml", "//w:rPrDefault//w:lang/@w:val", {"de-DE"}},
        {"english.img:LETTER", "docx", "word/styles.xml", "//w:rPrDefault//w:lang/@w:val", {"en-GB"}},
        {"deutsch.img:BRIEF", "docx", "word/settings.xml", "//w:compatSetting[@w:name='compatibilityMode']/@w:val", {"15"}},
        {"deutsch.img:BRIEF", "docx", "[Content_Types].xml", "count(//ct:Override[@PartName='/docProps/core.xml'])", {"1"}},
        {"deutsch.img:BRIEF", "odt", "meta.xml", "//dc:title | //dc:subject", {"BRIEF", "deutsch.img"}},
        {"deutsch.img:BRIEF", "odt", "styles.xml", "//style:default-style/style:text-properties/@fo:language", {"de"}},
        {"english.img:MEMO", "odt", "styles.xml", "//style:default-style/style:text-properties/@fo:language", {"en"}},
    };
    std::map<std::string, SampleDocument> docs;
    for (const XmlCase& c : cases) {
        if (!docs.contains(c.document)) docs.emplace(c.document, Load(c.document));
        const std::string xml = Part(docs.at(c.document), c.type, c.entry);
        const auto values = test::XPathValues(xml, c.xpath);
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
    const test::ScratchDir dir("layout_page_start");
    const std::filesystem::path file = dir.Path() / "seiten.wp1";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const SampleDocument d = test::LoadDocumentFile(file);
    const std::string content = Part(d, "odt", "content.xml");
    const auto starting = test::XPathValues(
        content, "//text:p[@text:style-name=//style:style[style:paragraph-properties/@style:page-number='3']/@style:name]");
    ASSERT_TRUE(starting);
    EXPECT_EQ(*starting, std::vector<std::string>{"Erste Zeile"});
    const auto others = test::XPathValues(content, "//text:p[@text:style-name=//text:p[2]/@text:style-name]");
    ASSERT_TRUE(others);
    ASSERT_GE(others->size(), 2u);
    EXPECT_EQ((*others)[0], "Zweite Zeile");
    EXPECT_EQ((*others)[1], "Dritte Zeile");
}

TEST(LayoutWriters, HtmlPrintsEveryPageWithItsHeaderAndFooter) {
    struct Case {
        const char* document;
        std::vector<std::string> contains;
    };
    const std::vector<Case> cases{
        {"english.img:FORMULAE", {"<html lang=\"en\">", "font-size: 8pt; line-height: 24pt",
                                  "\u03B1 + \u03B2 + \u03B3 = 180\u00B0", "\u03C0r<sup>2</sup>", "H<sub>2</sub>O",
                                  "<title>FORMULAE (english.img)</title>"}},
        {"deutsch.img:BRIEF", {"<html lang=\"de\">", "@page { size: 210mm 297mm; margin: 0; }", "font-size: 12pt",
                               "section > main { top: 72pt; }", "Seite <span class=\"page-number\">1</span>",
                               "Seite <span class=\"page-number\">2</span>", "<b><u>Ihre Anfrage vom 2. M\u00E4rz</u></b>",
                               "<main>\n<p>" + std::string(27, ' ') + "Anlage</p>"}},
        {"deutsch.img:NOTIZ", {"<mark>[corrupt text #1 skipped 8 chars]</mark>"}},
    };
    for (const Case& c : cases) {
        const std::string html = Write(Load(c.document), "html");
        for (const std::string& piece : c.contains)
            EXPECT_NE(html.find(piece), std::string::npos) << c.document << " lacks " << piece;
    }
    // One section per page, each with the footer line.
    const std::string brief = Write(Load("deutsch.img:BRIEF"), "html");
    std::size_t sections = 0, footers = 0;
    for (std::size_t at = brief.find("<section>"); at != std::string::npos; at = brief.find("<section>", at + 1)) ++sections;
    for (std::size_t at = brief.find("<footer>"); at != std::string::npos; at = brief.find("<footer>", at + 1)) ++footers;
    EXPECT_EQ(sections, 2u);
    EXPECT_EQ(footers, 2u);
}

// The daisywheel fonts of the settings name faces of another pitch: the
// page-keeping files keep to the face of the exact pitch.
TEST(LayoutWriters, DaisywheelFontsOfTheSettingsLeaveThePitchAlone) {
    SampleDocument brief = test::LoadSampleDocument("deutsch.img", "BRIEF");
    const std::string before = Write(brief, "odt") + Write(brief, "docx") + Write(brief, "html");
    brief.fonts.f10 = u"Mono\" </style><script>x()</script>";
    EXPECT_EQ(Write(brief, "odt") + Write(brief, "docx") + Write(brief, "html"), before);
}

// Every typed line, at its column, is a line of the layout every page-keeping
// writer writes: the lines of the text file, in order, with the markers of
// what was lost between them; and the pages are the typed page's.
TEST(LayoutModel, LinesAndColumnsAreTheTextFiles) {
    for (const SampleDocument& d : test::AllSampleDocuments()) {
        const layout::Layout l = layout::MakeLayout(d.Input());
        std::vector<std::u16string> typed;
        std::size_t markers = 0;
        for (const layout::Para& p : l.body) {
            for (const layout::Line& line : p.lines) {
                if (p.marker) {
                    ++markers;
                } else {
                    typed.push_back(line.Text());
                }
            }
        }
        std::vector<std::u16string> expected;
        for (std::size_t i = 0; i < d.page.text.lines.size(); ++i) {
            std::u16string t = d.page.text.LineText(i);
            t.erase(t.find_last_not_of(u' ') + 1);
            expected.push_back(t);
        }
        EXPECT_EQ(typed, expected) << d.Label();
        EXPECT_EQ(markers, d.page.losses.size()) << d.Label();
        if (d.page.losses.empty() && !d.page.text.lines.empty()) {
            EXPECT_EQ(l.pages, d.page.pages) << d.Label();
        }
        EXPECT_EQ(l.page.bodyTwips, d.header.TextLines() * layout::kLineTwips) << d.Label();
        const int footerLine = l.footer.empty() && !d.header.HasFooterLine() ? 0 : layout::kLineTwips;
        EXPECT_LE(l.page.BodyBottom() + l.page.footerSpace + footerLine + l.page.marginBottom, l.page.paper.heightTwips)
            << d.Label();
    }
}

// Each loss of a damaged sample is marked where it stands, in every
// page-keeping type, in the document's language.
TEST(LayoutWriters, DamageIsMarkedInEveryType) {
    struct Case {
        const char* document;
        std::u16string marker;
    };
    const Case cases[] = {
        {"damaged.img:LOOP", u"[text cut off: the chain leads back into itself after 3 blocks]"},
        {"damaged.img:LOST", u"[3 Bl\u00F6cke (768 Bytes) fehlen hier: die Bl\u00F6cke 23\u201325 liegen hinter dem Ende des Abbilds]"},
        {"damaged.img:LOST", u"[Text abgeschnitten: der Text endet ohne seine Endmarke]"},
        {"deutsch.img:NOTIZ", u"[corrupt text #1 skipped 8 chars]"},
    };
    for (const Case& c : cases) {
        const SampleDocument d = Load(c.document);
        const std::string marker = U16ToUtf8(c.marker);
        EXPECT_NE(Part(d, "odt", "content.xml").find(marker), std::string::npos) << c.document << " odt";
        EXPECT_NE(Part(d, "docx", "word/document.xml").find(marker), std::string::npos) << c.document << " docx";
        EXPECT_NE(Write(d, "html").find("<mark>" + marker + "</mark>"), std::string::npos) << c.document << " html";
        std::string escaped;  // as Markdown escapes the brackets
        for (const char ch : marker) escaped += ch == '[' || ch == ']' ? std::string("\\") + ch : std::string(1, ch);
        EXPECT_NE(Write(d, "md").find("<mark>" + escaped + "</mark>"), std::string::npos) << c.document << " md";
    }
}

TEST(LayoutModel, LossMarkersSayWhatWasLost) {
    Loss missing;
    missing.kind = LossKind::MissingBlocks;
    missing.blocks = {19, 20, 21, 22};
    missing.bytes = 1024;
    EXPECT_EQ(layout::LossMarkerText(missing, layout::Language::English),
              u"[4 blocks (1,024 bytes) missing here: blocks 19\u201322 lie past the end of the image]");
    EXPECT_EQ(layout::LossMarkerText(missing, layout::Language::German),
              u"[4 Bl\u00F6cke (1.024 Bytes) fehlen hier: die Bl\u00F6cke 19\u201322 liegen hinter dem Ende des Abbilds]");
    missing.blocks = {7};
    missing.bytes = 256;
    EXPECT_EQ(layout::LossMarkerText(missing, layout::Language::None),
              u"[1 block (256 bytes) missing here: block 7 lies past the end of the image]");
    Loss cycle;
    cycle.kind = LossKind::ChainCycle;
    cycle.chainBlocks = 3;
    EXPECT_EQ(layout::LossMarkerText(cycle, layout::Language::English),
              u"[text cut off: the chain leads back into itself after 3 blocks]");
}

TEST(LayoutModel, LanguageFromTheWordsOfTheText) {
    const std::pair<const char*, layout::Language> cases[] = {
        {"deutsch.img:BRIEF", layout::Language::German},   {"deutsch.img:WAS?", layout::Language::German},
        {"english.img:LETTER", layout::Language::English},  // "Zürich" does not make it German
        {"damaged.img:LOOP", layout::Language::English},    {"english.img:MEMO", layout::Language::English},
    };
    for (const auto& [document, language] : cases)
        EXPECT_EQ(layout::LanguageOf(Load(document).page), language) << document;
    EXPECT_EQ(layout::LanguageOf(TypedPage{}), layout::Language::None);
}

// The Markdown of every sample keeps its header and footer lines, and a text
// with nothing left still gives them and its damage.
TEST(LayoutWriters, MarkdownKeepsHeaderAndFooterLines) {
    for (const SampleDocument& d : test::AllSampleDocuments()) {
        const std::string md = Write(d, "md");
        for (const layout::Para& p : layout::MakeLayout(d.Input()).footer)
            EXPECT_NE(md.find(U16ToUtf8(layout::LineWithPageNumber(p.lines.front(), 1)).substr(0, 4)), std::string::npos)
                << d.Label();
        EXPECT_FALSE(md.empty()) << d.Label();
    }
    const std::string brief = Write(Load("deutsch.img:BRIEF"), "md");
    EXPECT_EQ(brief.rfind("Seite 1\n\n---\n\n", 0), 0u) << brief.substr(0, 40);
    EXPECT_NE(brief.find("\n\n---\n\nWei\u00DF \\& S\u00F6hne - M\u00FCnchen\n"), std::string::npos);
    EXPECT_NE(brief.find("**<u>Ihre Anfrage vom 2. M\u00E4rz</u>**"), std::string::npos);
}

// An edited text has no layout as typed: the writers take the text as shown
// and keep the page.
TEST(LayoutWriters, EditedTextIsWrittenAsShown) {
    SampleDocument invoice = test::LoadSampleDocument("deutsch.img", "RECHNUNG");
    TypedPart edited;
    edited.paragraphs = invoice.page.text.paragraphs;
    edited.lines = SplitIntoLines(edited.paragraphs);
    invoice.page.text = std::move(edited);
    const std::string document = Part(invoice, "docx", "word/document.xml");
    EXPECT_EQ(test::XPathValues(document, "//w:p[starts-with(., 'Papier')]"),
              std::vector<std::string>{"Papier, 500 Blatt   9,80"});
    EXPECT_EQ(test::XPathValues(document, "//w:pgMar/@w:left"), std::vector<std::string>{"960"});
}

TEST(LayoutModel, PaperFromLinesPerPage) {
    struct Case {
        unsigned lines;
        std::string_view name;
        int width, height;
        bool landscape;
    };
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
    EXPECT_EQ(layout::Inches(1440), "1in");
    EXPECT_EQ(layout::Inches(1826), "1.2681in");
    EXPECT_EQ(layout::Inches(-720), "-0.5in");
    EXPECT_EQ(layout::Points(480), "24pt");
    EXPECT_EQ(layout::Points(1826), "91.3pt");
    EXPECT_EQ(layout::Number(2159, 1, 10), "215.9");
}

TEST(XmlWriter, EscapesMarkupAndDropsWhatXmlCannotHold) {
    XmlWriter x(XmlWriter::Kind::Fragment);
    x.Open("p").Attr("a", u"\"<&>\"").Text(u"a<b & c>\u0001\u000B\uFFFE\U0001D70B\t").Open("e").Close();
    EXPECT_EQ(x.Finish(), "<p a=\"&quot;&lt;&amp;&gt;&quot;\">a&lt;b &amp; c&gt;\xF0\x9D\x9C\x8B\t<e/></p>");
}

TEST(Zip, EntriesComeBackInOrderWithTheirBytes) {
    const std::vector<ZipEntry> entries{{"mimetype", "text/plain"},
                                        {"a/b.xml", std::string(20000, 'x') + std::string(1, '\0') + "y"},
                                        {"empty", ""},
                                        {"\xC3\xA4/\xC3\xBC.txt", "\xC3\xA4"}};  // a UTF-8 name
    const std::string zip = ZipBytes(entries);
    ASSERT_FALSE(zip.empty());
    EXPECT_EQ(zip, ZipBytes(entries));
    const auto back = UnzipBytes(zip);
    ASSERT_EQ(back.size(), entries.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].name, entries[i].name);
        EXPECT_EQ(back[i].data, entries[i].data);
    }
    for (const ZipEntry& e : back) EXPECT_TRUE(e.stored) << e.name << ": readers take the parts as they are";
    EXPECT_TRUE(UnzipBytes("no zip at all").empty());
}

// The checksum a reader checks each entry against, at lengths below, at and
// past one eight-byte step; the local header holds it at offset 14.
TEST(Zip, EntryChecksumsAreTheStandardCrc32) {
    struct Case {
        std::string data;
        std::uint32_t crc;
    };
    const Case cases[] = {
        {"a", 0xE8B7BE43u},
        {"1234567", 0x5003699Fu},
        {"12345678", 0x9AE0DAAFu},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(1, '\xFF'), 0xFF000000u},
    };
    for (const Case& c : cases) {
        const std::string zip = ZipBytes({{"x", c.data}});
        ASSERT_GE(zip.size(), 18u);
        std::uint32_t crc = 0;
        for (int i = 3; i >= 0; --i) crc = crc << 8 | static_cast<unsigned char>(zip[14 + static_cast<std::size_t>(i)]);
        EXPECT_EQ(crc, c.crc) << c.data;
    }
}

}  // namespace
}  // namespace wp1
