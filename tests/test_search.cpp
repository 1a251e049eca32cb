// Searching and cataloguing a shelf of disk images: folding as people type,
// line numbers as the screen's gutter shows them, header and footer lines,
// damaged and foreign images, the same order on several threads as on one,
// and the hash that shows the same letter on two disks.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "base/wbasic.h"
#include "export/Catalog.h"
#include "export/Search.h"
#include "support/DocumentBuilder.h"
#include "support/ImageBuilder.h"
#include "support/ScratchDir.h"
#include "support/StreamBuilder.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;
using test::DocumentBuilder;
using test::ImageBuilder;
using test::StreamBuilder;
using Bytes = std::vector<std::uint8_t>;

// A letter: header and footer lines, `lines` lines of text (the first ones
// given, then "Zeile N"), and a page break before line pageBreakAt when not 0.
Bytes Letter(std::vector<std::u16string> first, int lines, int pageBreakAt = 0,
             std::u16string_view header = u"Kopfzeile", std::u16string_view footer = u"Fusszeile") {
    // The stream gets one paragraph per line, numbered from 1, so a pageBreakAt of 0 never equals
    // i and adds no break.
    StreamBuilder s;
    for (int i = 1; i <= lines; ++i) {
        if (i == pageBreakAt) s.PageBreak();
        const std::u16string text = i <= static_cast<int>(first.size()) ? first[static_cast<std::size_t>(i - 1)]
                                                                          : u"Zeile " + U16(std::to_string(i));
        s.LineStart().Text(text).ParagraphEnd();
    }
    // End closes the text stream before its bytes are handed to DocumentBuilder.
    s.End();
    // Header and footer are each a single stream of plain text, which is why their strings turn up
    // whole in the Header and Footer lines checked further down.
    return DocumentBuilder()
        .Page(3, 3, 2, 2, 58)
        .HeaderLine(StreamBuilder().Text(header).Data())
        .FooterLine(StreamBuilder().Text(footer).Data())
        .Columns(10, 70, 24)
        .Stream(s.Data())
        .PadTo(256)
        .Build();
}

// Documents go into the image in vector order and the directory is closed before Build, so the
// first pair takes slot 0 (BRIEF's slot in the catalog test).
Bytes Image(const std::vector<std::pair<std::u16string, Bytes>>& docs) {
    ImageBuilder img;
    for (const auto& [name, bytes] : docs) img.AddDocument(name, bytes);
    img.EndDirectory();
    return img.Build();
}

// ---------------------------------------------------------------- matching

TEST(SearchMatch, FoldsAsPeopleTypeWithIgnoreCase) {
    struct Case {
        std::u16string_view line, pattern;
        bool ignoreCase, matches;
    };
    // With ignoreCase on, ß folds to ss, umlauts and acute accents to the bare letter, and Œ and Æ
    // to oe and ae. Greek only changes case. With ignoreCase off, the text must match exactly.
    const Case cases[] = {
        {u"Mit freundlichen Gr\u00FC\u00DFen", u"grusse", true, true},
        {u"Hauptstra\u00DFe 5", u"strasse", true, true},
        {u"HAUPTSTRASSE 5", u"Stra\u00DFe", true, true},
        {u"Herrn M\u00FCller", u"muller", true, true},
        {u"HERRN M\u00DCLLER", u"m\u00FCller", true, true},
        {u"Caf\u00E9 \u00C9toile", u"cafe etoile", true, true},
        {u"\u0152uvre, \u00C6ther", u"oeuvre, aether", true, true},
        {u"\u0391\u0392\u0393", u"\u03B1\u03B2\u03B3", true, true},    // Greek: case folds
        {u"\u03B1\u03B2\u03B3", u"abg", true, false},                  // but is no Latin
        {u"\u03AC\u03BB\u03C6\u03B1", u"\u03B1\u03BB\u03C6\u03B1", true, false},  // and keeps its accents
        {u"Mit freundlichen Gr\u00FC\u00DFen", u"grusse", false, false},
        {u"Mit freundlichen Gr\u00FC\u00DFen", u"Gr\u00FC\u00DFen", false, true},
        {u"Herrn M\u00FCller", u"muller", false, false},
    };
    // Each case is matched as a fixed string, and a failure prints line and pattern in UTF-8.
    for (const Case& c : cases) {
        const LineMatcher m(c.pattern, PatternKind::Fixed, c.ignoreCase);
        EXPECT_EQ(m.Matches(c.line), c.matches) << U16ToUtf8(c.line) << " / " << U16ToUtf8(c.pattern);
    }
}

// Folding goes over runs of ASCII and single other characters alike: the
// character before an accent is seen wherever the run ends.
TEST(SearchMatch, FoldedTextAcrossRunsOfAscii) {
    struct Case {
        std::u16string_view text, folded;
    };
    // A combining acute (U+0301) is dropped after a Latin letter, or after a letter that folding
    // already stripped, but kept after a digit.
    const Case cases[] = {
        {u"", u""},
        {u"ABC Gr\u00FC\u00DFe XYZ", u"abc grusse xyz"},
        {u"\u00C4\u00C4AA", u"aaaa"},
        {u"Cafe\u0301 OK", u"cafe ok"},          // a combining accent after a Latin letter goes
        {u"1\u0301", u"1\u0301"},                // after anything else it stays
        {u"\u00C9\u0301x", u"ex"},                // after a folded accented letter too
        {u"A\u0391a\u03B1", u"a\u03B1a\u03B1"},
    };
    for (const Case& c : cases) EXPECT_EQ(FoldForSearch(c.text), c.folded) << U16ToUtf8(c.text);
}

// Lines searched all at once give the lines that match one by one: an
// occurrence never spans two lines, each line is folded on its own (an accent
// at its start stays), empty lines and patterns, texts and expressions.
TEST(SearchMatch, AllLinesAtOnceAsOneByOne) {
    const std::vector<std::u16string> texts = {
        u"Sehr geehrte Frau M\u00FCller,", u"", u"xa", u"by", u"ab", u"\u0301x", u"Stra\u00DFe und STRASSE strasse",
        u"aaaaab", u"b", u"Gr\u00FC\u00DFe", u"e\u0301", u"ab",
    };
    // The views point into texts, which must outlive them.
    std::vector<std::u16string_view> lines(texts.begin(), texts.end());
    const struct {
        std::u16string_view pattern;
        PatternKind kind;
        bool ignoreCase;
    } patterns[] = {
        {u"ab", PatternKind::Fixed, false},      {u"ab", PatternKind::Fixed, true},
        {u"strasse", PatternKind::Fixed, true},  {u"STRASSE", PatternKind::Fixed, false},
        {u"", PatternKind::Fixed, true},         {u"\u0301x", PatternKind::Fixed, true},
        {u"aab", PatternKind::Fixed, true},      {u"grusse", PatternKind::Basic, true},
        {u"m.ller", PatternKind::Basic, true},   {u"^b", PatternKind::Extended, false},
        {u"xab", PatternKind::Fixed, false},     {u"Sehr geehrte Frau M\u00FCller,", PatternKind::Fixed, false},
        {u"e", PatternKind::Fixed, true},
    };
    // MatchingLines must give exactly the indices that Matches gives line by line. For "xab" the
    // answer is empty, though "xa" followed by "by" would read "xaby" if the lines were joined.
    for (const auto& p : patterns) {
        const LineMatcher m(p.pattern, p.kind, p.ignoreCase);
        std::vector<std::size_t> oneByOne;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (m.Matches(lines[i])) oneByOne.push_back(i);
        EXPECT_EQ(m.MatchingLines(lines), oneByOne) << U16ToUtf8(p.pattern);
    }
    // An empty list of lines yields no indices.
    EXPECT_TRUE(LineMatcher(u"a", PatternKind::Fixed, true).MatchingLines({}).empty());
}

TEST(SearchMatch, PatternKinds) {
    struct Case {
        std::u16string_view pattern;
        PatternKind kind;
        bool ignoreCase;
        std::u16string_view line;
        bool matches;
    };
    // Fixed takes '.' literally, Basic needs escaped braces for an interval, and Extended takes (
    // | ) and + as operators. Folding also applies to expressions, so "MÜLLER" finds "Muller.".
    const Case cases[] = {
        {u"stra(ss|\u00DF)e", PatternKind::Extended, false, u"Hauptstra\u00DFe", true},
        {u"^Sehr", PatternKind::Extended, false, u"Sehr geehrte", true},
        {u"^Sehr", PatternKind::Extended, false, u"  Sehr geehrte", false},
        {u"19[0-9]+", PatternKind::Extended, false, u"am 3. Mai 1991", true},
        {u"MAI 19[0-9]\\{2\\}", PatternKind::Basic, true, u"am 3. Mai 1991", true},
        {u"a.c", PatternKind::Basic, false, u"abc", true},
        {u"a.c", PatternKind::Fixed, false, u"abc", false},
        {u"a.c", PatternKind::Fixed, false, u"x a.c", true},
        {u"M\u00DCLLER(,|\\.)", PatternKind::Extended, true, u"Herrn Muller.", true},
        {u"\u03B1+", PatternKind::Extended, false, u"\u03B1\u03B1", true},
    };
    for (const Case& c : cases) {
        const LineMatcher m(c.pattern, c.kind, c.ignoreCase);
        EXPECT_EQ(m.Matches(c.line), c.matches) << U16ToUtf8(c.pattern) << " / " << U16ToUtf8(c.line);
    }
    // A pattern that cannot be compiled throws PatternError when the matcher is built, not when it
    // first matches.
    EXPECT_THROW(LineMatcher(u"(", PatternKind::Extended, false), PatternError);
    EXPECT_THROW(LineMatcher(u"a\\{", PatternKind::Basic, false), PatternError);
}

// ---------------------------------------------------------------- a document's lines

TEST(SearchLines, NumbersAreTheScreensGutterNumbers) {
    const Bytes bytes = Letter({u"Sehr geehrte Damen und Herren,"}, 14, 9);
    const Document doc = ParseDocument(bytes);
    // The lines and the screen are built with the same default options, so that their text parts
    // can be compared index by index.
    const std::vector<DocumentLine> lines = DocumentLines(doc, ConversionOptions{});
    const ConvertedDocument shown = ConvertForScreen(doc, ConversionOptions{}, FontNames{});
    const std::vector<std::u16string> screen = shown.screen.Lines(ScreenPart::Text);

    // Only Text lines are compared with ScreenPart::Text. Header and footer lines are left out
    // here.
    std::vector<const DocumentLine*> text;
    for (const auto& l : lines)
        if (l.place == LinePlace::Text) text.push_back(&l);
    ASSERT_EQ(text.size(), screen.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // screenLine must equal the line's position among the text lines.
        EXPECT_EQ(text[i]->screenLine, i);
        EXPECT_EQ(text[i]->text, screen[i]);
        // The number gutter shows every fifth number; where it shows one, it
        // is ours. Lines past the gutter's end have none.
        if (i >= shown.conversion.lineNumbers.size()) continue;
        const std::u16string& shownNumber = shown.conversion.lineNumbers[i];
        // Entries shown as ":" are gutter rows without a number, so they are not checked.
        if (shownNumber != u":") {
            // Where the gutter shows a decimal number, it must equal the line's own number.
            EXPECT_EQ(std::stoul(U16ToUtf8(shownNumber)), text[i]->number) << i;
        }
    }
    // Lines 1 to 8 on the first page, the page break's own line, then the
    // second page counting from 1 again.
    EXPECT_EQ(text[6]->text, u"Zeile 7");
    EXPECT_EQ(text[6]->number, 7u);
    EXPECT_EQ(text[6]->page, 1u);
    // Zeile 9 is looked up by text rather than by index, because the page break takes a screen
    // line of its own.
    const auto second = std::find_if(text.begin(), text.end(), [](const DocumentLine* l) { return l->text == u"Zeile 9"; });
    ASSERT_NE(second, text.end());
    EXPECT_EQ((*second)->page, 2u);
    EXPECT_EQ((*second)->number, 1u);
}

// A document's lines are the lines the screen shows in its header line, text
// and footer line, soft line breaks taken out, for the bundled samples with
// marks shown and without.
TEST(SearchLines, LinesAreTheScreensLines) {
    // With blank and space marks on and stopItalic off, every sample is checked a second time with
    // marks in its text.
    ConversionOptions marks;
    marks.showBlanks = true;
    marks.showSpaces = true;
    marks.stopItalic = false;
    const fs::path samples = fs::path(WP1_SOURCE_DIR) / "samples";
    std::size_t documents = 0;
    for (const auto& e : fs::directory_iterator(samples)) {
        // Only the exact lowercase extension ".img" is taken from the samples folder.
        if (e.path().extension() != ".img") continue;
        const LoadedImage loaded = LoadDiskImage(e.path());
        // ASSERT ends the test at the first sample that fails to load.
        ASSERT_TRUE(loaded.image) << e.path();
        for (const DocumentRow& row : loaded.image->Rows()) {
            // Rows that are not documents, or that have no slot, have no document to read.
            if (row.kind != RowKind::Document || !row.slot) continue;
            const ImageDocument doc = ReadImageDocument(*loaded.image, *row.slot);
            // Documents that read as no bytes are neither compared nor counted.
            if (doc.read.bytes.empty()) continue;
            ++documents;
            for (const ConversionOptions& options : {ConversionOptions{}, marks}) {
                const ConvertedDocument shown = ConvertForScreen(doc.document, options, FontNames{});
                std::vector<std::pair<LinePlace, std::u16string>> expected;
                // The parts are collected header, text, footer, the order in which DocumentLines
                // must return its lines.
                for (const auto& [part, place] : {std::pair{ScreenPart::HeaderLine, LinePlace::Header},
                                                  std::pair{ScreenPart::Text, LinePlace::Text},
                                                  std::pair{ScreenPart::FooterLine, LinePlace::Footer}})
                    for (std::u16string line : shown.screen.Lines(part)) {
                        // Each '\v' is erased from a screen line before comparing, since
                        // DocumentLines leaves them out of its text.
                        std::erase(line, u'\v');
                        expected.emplace_back(place, std::move(line));
                    }
                std::vector<std::pair<LinePlace, std::u16string>> got;
                for (const DocumentLine& line : DocumentLines(doc.document, options)) got.emplace_back(line.place, line.text);
                EXPECT_EQ(got, expected) << e.path() << " " << U16ToUtf8(row.text);
            }
        }
    }
    // This keeps the test from passing when the folder holds no readable document.
    EXPECT_GT(documents, 0u);
}

TEST(SearchLines, HeaderAndFooterLinesAreTheirOwn) {
    // The footer's "%1" is kept as literal text in the footer line.
    const Bytes bytes = Letter({u"Text"}, 2, 0, u"Kanzlei M\u00FCller", u"Seite %1");
    const std::vector<DocumentLine> lines = DocumentLines(ParseDocument(bytes), ConversionOptions{});
    // There must be at least one header line, the two text lines and one footer line.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front().place, LinePlace::Header);
    // find is used because the line may hold more than the header text.
    EXPECT_NE(lines.front().text.find(u"Kanzlei M\u00FCller"), std::u16string::npos);
    EXPECT_EQ(lines.back().place, LinePlace::Footer);
    EXPECT_NE(lines.back().text.find(u"Seite %1"), std::u16string::npos);
}

// ---------------------------------------------------------------- a shelf

class Shelf : public ::testing::Test {
protected:
    // d2 and d10 hold the same letter under the names BRIEF and KOPIE. d3 is truncated and d4 is
    // random bytes.
    void SetUp() override {
        test::WriteFile(dir / "d2.img", Image({{u"BRIEF", Letter({u"Liebe Oma,", u"das Haus in der Hauptstra\u00DFe"}, 6)},
                                               {u"NOTIZ", Letter({u"Einkaufen"}, 2)}}));
        test::WriteFile(dir / "d10.img", Image({{u"KOPIE", Letter({u"Liebe Oma,", u"das Haus in der Hauptstra\u00DFe"}, 6)},
                                                {u"RECHNUNG", Letter({u"Rechnung Nr. 7"}, 3, 0, u"Firma M\u00FCller")}}));
        // Cut off inside its second document's chain.
        ImageBuilder cut;
        cut.AddDocument(u"GANZ", Letter({u"Liebe Oma, ganz"}, 2));
        cut.AddDocument(u"HALB", Letter({u"Liebe Oma, halb"}, 40));
        cut.EndDirectory();
        // The image is cut after the block that follows HALB's start block, so HALB starts but its
        // 40-line chain breaks off.
        test::WriteFile(dir / "d3.img", cut.BuildTruncated((cut.StartBlockOf(1) + 1) * kBlockSize));
        // Bytes that never were a WP-1 disk.
        Bytes noise(640 * kBlockSize);
        // The fixed seed gives the same noise on every run.
        std::mt19937 rng(7);
        for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
        test::WriteFile(dir / "d4.img", noise);
    }

    // scratch is declared before dir, so it is built first, and dir refers to its path.
    test::ScratchDir scratch{"search_shelf"};
    const fs::path& dir = scratch.Path();
};

TEST_F(Shelf, FindsInNaturalOrderAndSkipsWhatCannotBeRead) {
    // Natural order puts d2 before d10, although plain string order would put "d10" first. The
    // list runs d2, d3, d4, d10.
    const ImageList list = FindImages({dir}, false);
    ASSERT_EQ(list.images.size(), 4u);
    EXPECT_EQ(list.images[0].filename(), "d2.img");
    EXPECT_EQ(list.images[3].filename(), "d10.img");

    const LineMatcher m(u"liebe oma", PatternKind::Fixed, true);
    std::vector<std::string> seen;
    // The progress callback gets a 1-based image index, once per image and in list order.
    const SearchRun run = SearchImages(list.images, m, ReadOptions{},
                                       [&](const SearchProgress& p, const ImageHits& h) {
                                           seen.push_back(std::to_string(p.image) + " " + h.image.filename().string());
                                       });
    EXPECT_EQ(seen, (std::vector<std::string>{"1 d2.img", "2 d3.img", "3 d4.img", "4 d10.img"}));
    ASSERT_EQ(run.images.size(), 4u);
    EXPECT_EQ(run.images[0].MatchingDocuments(), 1u);
    // The cut-off image: the whole document matched, the cut one is reported
    // and searched as far as it goes.
    const ImageHits& cut = run.images[1];
    // A cut image as a whole is not Fatal. Only the document that breaks off is marked Damaged.
    EXPECT_NE(cut.outcome.grade, Grade::Fatal);
    ASSERT_EQ(cut.documents.size(), 2u);
    EXPECT_EQ(cut.documents[0].name, u"GANZ");
    EXPECT_EQ(cut.documents[0].hits.size(), 1u);
    EXPECT_EQ(cut.documents[1].name, u"HALB");
    EXPECT_EQ(cut.documents[1].outcome.grade, Grade::Damaged);
    // The noise: not a WP-1 disk, not searched; the search went on.
    EXPECT_EQ(run.images[2].outcome.grade, Grade::Fatal);
    EXPECT_TRUE(run.images[2].documents.empty());
    EXPECT_EQ(run.images[3].MatchingDocuments(), 1u);
    EXPECT_FALSE(run.cancelled);
}

TEST_F(Shelf, ThreadsGiveTheSerialResult) {
    // Listing dir three times gives twelve images, enough work for several threads.
    const ImageList list = FindImages({dir, dir, dir}, false);
    // A case-sensitive "e" hits many lines, so order differences would show.
    const LineMatcher m(u"e", PatternKind::Fixed, false);
    // Each hit becomes one string of image path, document name and line text, so the comparison
    // covers both content and order.
    const auto flatten = [](const SearchRun& run) {
        std::vector<std::u16string> out;
        for (const auto& image : run.images)
            for (const auto& doc : image.documents)
                for (const std::size_t h : doc.hits)
                    out.push_back(image.image.u16string() + u"|" + doc.name + u"|" + doc.lines[h].text);
        return out;
    };
    // This run has no progress or cancel callback, and the last argument is the thread count: 1
    // here, 4 below.
    const auto serial = flatten(SearchImages(list.images, m, ReadOptions{}, {}, {}, 1));
    EXPECT_FALSE(serial.empty());
    EXPECT_EQ(flatten(SearchImages(list.images, m, ReadOptions{}, {}, {}, 4)), serial);
}

TEST_F(Shelf, CancelEndsBetweenImages) {
    const ImageList list = FindImages({dir}, false);
    const LineMatcher m(u"oma", PatternKind::Fixed, true);
    std::size_t done = 0;
    // The cancel check returns true once two images are reported. The run then stops between
    // images with exactly two results.
    const SearchRun run = SearchImages(
        list.images, m, ReadOptions{}, [&](const SearchProgress&, const ImageHits&) { ++done; },
        [&] { return done == 2; }, 2);
    EXPECT_TRUE(run.cancelled);
    EXPECT_EQ(run.images.size(), 2u);
}

TEST_F(Shelf, CatalogRowsAndDuplicatesAcrossDisks) {
    std::vector<CatalogRow> rows;
    // The rows of all images are put into one list so they can be looked up by name.
    for (const auto& image : MakeCatalog(FindImages({dir}, false).images, ReadOptions{}))
        rows.insert(rows.end(), image.rows.begin(), image.rows.end());
    // A missing name records a failure and returns an empty row, so later checks compare defaults
    // instead of reading past end.
    const auto row = [&](std::u16string_view name) {
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const CatalogRow& r) { return r.name == name; });
        EXPECT_NE(it, rows.end()) << U16ToUtf8(name);
        return it == rows.end() ? CatalogRow{} : *it;
    };
    const CatalogRow brief = row(u"BRIEF"), copy = row(u"KOPIE"), note = row(u"NOTIZ");
    // The hash is 16 characters, as in the hex strings checked in HashIsStable.
    EXPECT_EQ(brief.hash.size(), 16u);
    // The same text stream gives the same hash whatever the name or disk.
    EXPECT_EQ(brief.hash, copy.hash);  // the same letter on d2 and d10
    EXPECT_NE(brief.hash, note.hash);
    EXPECT_EQ(brief.firstLine, u"Liebe Oma,");
    EXPECT_EQ(brief.verdict, ReadVerdict::Whole);
    EXPECT_EQ(brief.slot, 0u);
    EXPECT_EQ(brief.pitch, 10u);
    EXPECT_EQ(brief.pages, 1u);
    EXPECT_GT(brief.blocks, 0u);
    // bytes counts whole blocks: blocks × kBlockSize.
    EXPECT_EQ(brief.bytes, brief.blocks * kBlockSize);
    EXPECT_EQ(row(u"HALB").verdict, ReadVerdict::Damaged);
    // The noise image's row is the only one without a slot.
    const auto noise = std::find_if(rows.begin(), rows.end(), [](const CatalogRow& r) { return !r.slot; });
    ASSERT_NE(noise, rows.end());
    EXPECT_EQ(noise->image.filename(), "d4.img");
    EXPECT_EQ(noise->verdict, ReadVerdict::Unreadable);
    EXPECT_FALSE(noise->problems.empty());
}

TEST(Catalog, HashIsStable) {
    // FNV-1a of "" and of "a": the same value on every machine and run.
    EXPECT_EQ(TextStreamHash({}), "cbf29ce484222325");
    const std::uint8_t a[] = {'a'};
    EXPECT_EQ(TextStreamHash(a), "af63dc4c8601ec8c");
}

TEST(FindImages, RecursiveNaturalOrderAndProblems) {
    test::ScratchDir scratch("search_find");
    const fs::path& dir = scratch.Path();
    fs::create_directories(dir / "box10");
    fs::create_directories(dir / "box2");
    // Each file is 10 bytes. Only the .img or .IMG ending matters to the listing, not the content.
    for (const fs::path& p : {dir / "a.img", dir / "box10" / "x.img", dir / "box2" / "x1.img", dir / "box2" / "x01.IMG"})
        test::WriteFile(p, Bytes(10));
    test::WriteFile(dir / "notes.txt", Bytes(1));
    // Without recursion only top-level images are listed, and notes.txt is passed over without a
    // problem.
    EXPECT_EQ(FindImages({dir}, false).images, std::vector<fs::path>{dir / "a.img"});
    // With recursion box2 comes before box10, and the listing matches the extension without regard
    // to case, since x01.IMG is found.
    EXPECT_EQ(FindImages({dir}, true).images,
              (std::vector<fs::path>{dir / "a.img", dir / "box2" / "x1.img", dir / "box2" / "x01.IMG",
                                     dir / "box10" / "x.img"}));
    // Paths given directly that are not images, or do not exist, each leave one problem, in input
    // order, and add no image.
    const ImageList bad = FindImages({dir / "notes.txt", dir / "missing.img"}, false);
    EXPECT_TRUE(bad.images.empty());
    ASSERT_EQ(bad.problems.size(), 2u);
    EXPECT_NE(bad.problems[0].find(u"not a disk image"), std::u16string::npos);
    EXPECT_NE(bad.problems[1].find(u"no such file"), std::u16string::npos);
}

}  // namespace
}  // namespace wp1
