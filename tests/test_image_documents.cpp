// The documents of an image, taken the one way every front end takes them:
// which entries are documents, hidden or left out, and one grade for a
// document however it is looked at.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "base/wbasic.h"
#include "convert/DocumentGrade.h"
#include "image/ImageDocuments.h"
#include "support/CliRun.h"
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

// A document of one paragraph holding text, padded to 256 bytes so that it fills one whole block.
Bytes Doc(std::u16string_view text) {
    return DocumentBuilder().Stream(StreamBuilder().LineStart().Text(text).ParagraphEnd().End().Data()).PadTo(256).Build();
}

// A document whose text holds a run of corrupt text.
Bytes CorruptDoc() {
    // The corrupt run sits between two ordinary paragraphs, so converting this document is
    // expected to meet exactly one corrupt-text run.
    return DocumentBuilder()
        .Stream(StreamBuilder().LineStart().Text(u"vorher").ParagraphEnd().Corrupt({'x', 'y'}).ParagraphEnd()
                    .LineStart().Text(u"nachher").ParagraphEnd().End().Data())
        .PadTo(256)
        .Build();
}

std::vector<std::u16string> Names(const std::vector<ImageDocument>& docs) {
    std::vector<std::u16string> names;
    for (const auto& d : docs) names.push_back(d.name);
    return names;
}

TEST(ImageDocuments, EntriesAreDocumentsHiddenOrLeftOutOnlyWhenTheyCannotBeFollowed) {
    ImageBuilder img;
    img.AddDocument(u"BRIEF", Doc(u"a"));                                // slot 0
    img.AddDocument(u"PRIVAT", Doc(u"b"), true);                         // slot 1: hidden
    // AddDocument returns the slot it used; the next line rewrites that slot with flag 2 and keeps
    // its start block.
    const std::size_t odd = img.AddDocument(u"ZWEI", Doc(u"c"));         // slot 2: flag 2 below
    img.SetSlot(odd, test::SlotName(u"ZWEI"), 2, img.StartBlockOf(odd));
    // The two skips leave slots 3 and 4 to the hand-written entries, so DREI lands on slot 5.
    img.SkipSlot().SkipSlot();
    // Slot 3's name holds the bytes 0x01 and 0x02, and slot 4 starts at block 9999; these two are
    // the entries left out below.
    img.SetSlot(3, {'G', 0x01, 0x02, 'X', ' ', ' ', ' ', ' '}, 0, 14);   // name bytes no one typed
    img.SetSlot(4, test::SlotName(u"WEIT"), 0, 9999);                   // start block past every block
    img.AddDocument(u"DREI", Doc(u"d"));                                 // slot 5
    img.AddDocument(u"VIER", Doc(u"e"));                                 // slot 6
    img.AddDocument(u"FUENF", Doc(u"f"));                                // slot 7
    img.EndDirectory();
    const DiskImage image(img.Build());

    const ImageDocuments docs = ReadImageDocuments(image);
    EXPECT_FALSE(docs.refused);
    // Names come without the blank padding the directory rows carry. PRIVAT is kept apart as
    // hidden, and slots 3 and 4 are left out.
    EXPECT_EQ(Names(docs.documents), (std::vector<std::u16string>{u"BRIEF", u"ZWEI", u"DREI", u"VIER", u"FUENF"}));
    EXPECT_TRUE(docs.documents[1].outcome.Whole()) << "a flag of 2 is no damage";
    EXPECT_EQ(Names(docs.hidden), (std::vector<std::u16string>{u"PRIVAT"}));
    ASSERT_EQ(docs.leftOut.size(), 2u);
    EXPECT_EQ(docs.leftOut[0].slot, 3u);
    EXPECT_EQ(docs.leftOut[1].slot, 4u);
    // The left-out entries make the whole image Damaged, and their reasons, in slot order, are
    // exactly its messages.
    EXPECT_EQ(docs.outcome.grade, Grade::Damaged);
    EXPECT_EQ(docs.outcome.messages,
              (std::vector<std::u16string>{docs.leftOut[0].reason, docs.leftOut[1].reason}));
    // A reason names the slot number and the entry's name in quotes.
    EXPECT_NE(docs.leftOut[1].reason.find(u"slot 4 (\"WEIT\")"), std::u16string::npos);
    // The flag-2 entry counts toward the verdict, yet is converted.
    EXPECT_EQ(docs.verdict.invalidSlots, (std::vector<std::size_t>{2, 3, 4}));
    EXPECT_EQ(docs.rows.size(), 8u) << "every used slot is a row of the list";

    // A name reaches documents and hidden entries alike.
    ASSERT_EQ(docs.Named(u"PRIVAT  ").size(), 1u);
    // Named takes a name with or without its trailing blanks and finds hidden entries too, but
    // never a left-out one.
    EXPECT_TRUE(docs.Named(u"PRIVAT")[0]->hidden);
    EXPECT_TRUE(docs.Named(u"WEIT").empty()) << "left out";

    // Forced: the entries that cannot be followed are read all the same.
    const ImageDocuments forced = ReadImageDocuments(image, {true});
    EXPECT_TRUE(forced.leftOut.empty());
    EXPECT_EQ(forced.documents.size(), 7u);
    const ImageDocument* far = forced.OfSlot(4);
    ASSERT_NE(far, nullptr);
    // Slot 4's start block lies beyond every block of the image, so reading it fails outright.
    EXPECT_EQ(far->outcome.grade, Grade::Failed);
    EXPECT_EQ(far->outcome.messages.size(), 1u) << "one plain message for a chain with no block in the image";
}

TEST(ImageDocuments, ImagesThatAreNoWp1DiskAreRefused) {
    // An image with no bytes is refused even when forced, and graded Fatal.
    const ImageDocuments empty = ReadImageDocuments(DiskImage({}), {true});
    EXPECT_TRUE(empty.refused) << "an empty image even when forced";
    EXPECT_EQ(empty.outcome.grade, Grade::Fatal);
    // Slot 0 holds a quote, a backslash, an escape byte and other bytes no typed name holds, so
    // the image as a whole is refused.
    ImageBuilder img(20);
    img.SetSlot(0, {'A', 0x01, '"', '\\', 0xE4, 0x1B, '[', '2'}, 0, 0);
    const DiskImage odd(img.Build());
    EXPECT_TRUE(ReadImageDocuments(odd).refused);
    // A refused image yields no rows either.
    EXPECT_TRUE(ReadImageDocuments(odd).rows.empty());
    // Forcing reads the same slot as a document.
    const ImageDocuments forced = ReadImageDocuments(odd, {true});
    EXPECT_FALSE(forced.refused);
    EXPECT_EQ(forced.documents.size(), 1u);
}

TEST(DocumentGrade, ACorruptTextRunIsDamage) {
    struct Case {
        std::size_t runs;
        Grade read, graded;
    };
    // A read that already noted damage, with one message.
    Outcome damagedRead;
    damagedRead.Note(Grade::Damaged, u"read in part");
    // Each case gives the number of corrupt runs, the grade from reading and the grade expected
    // after conversion. Any run makes the document Damaged, whatever the count, and adds exactly
    // one message to those of the read: 3 runs still add one.
    for (const Case& c : {Case{0, Grade::Whole, Grade::Whole}, Case{1, Grade::Whole, Grade::Damaged},
                          Case{3, Grade::Whole, Grade::Damaged}, Case{1, Grade::Damaged, Grade::Damaged}}) {
        const Outcome read = c.read == Grade::Whole ? Outcome{} : damagedRead;
        const Outcome graded = GradeConverted(read, {c.runs});
        EXPECT_EQ(graded.grade, c.graded) << c.runs;
        EXPECT_EQ(graded.messages.size(), read.messages.size() + (c.runs ? 1 : 0)) << c.runs;
    }
    const Document doc = ParseDocument(CorruptDoc());
    // CorruptDoc's single corrupt run is counted once after parsing and converting.
    EXPECT_EQ(DamageMet(ConvertDocument(doc, {}, false)).corruptRuns, 1u);
}

// Every command grades a document alike: list, check, catalog, show, convert.
class OneGrade : public ::testing::Test {
protected:
    // Runs the command-line program with args, passing it the scratch folder.
    test::CliResult Run(const std::vector<std::string>& args) { return test::RunProgram(test::Wp1conv(), args, dir); }
    test::ScratchDir scratch{"one_grade"};
    // dir refers into scratch, so scratch must be declared first to be built before dir is bound
    // to its path.
    const fs::path& dir = scratch.Path();
};

TEST_F(OneGrade, EveryCommandCallsTheSameDocumentsDamaged) {
    ImageBuilder img;
    img.AddDocument(u"GUT", Doc(u"ganz"));
    img.AddDocument(u"KAPUTT", CorruptDoc());
    // GEHEIM is hidden and corrupt; it is in neither set below, and the catalog line count later
    // shows it adds no row.
    img.AddDocument(u"GEHEIM", CorruptDoc(), true);
    const std::size_t odd = img.AddDocument(u"ZWEI", Doc(u"zwei"));
    img.SetSlot(odd, test::SlotName(u"ZWEI"), 2, img.StartBlockOf(odd));
    img.EndDirectory();
    test::WriteFile(dir / "mixed.img", img.Build());
    fs::copy_file(fs::path(WP1_SOURCE_DIR) / "samples" / "deutsch.img", dir / "deutsch.img",
                  fs::copy_options::overwrite_existing);

    struct Expect {
        std::string image;
        std::set<std::string> damaged, whole;
    };
    // deutsch.img is a bundled sample in which NOTIZ holds a corrupt run; its hidden PRIVAT is
    // likewise in neither set.
    for (const Expect& e : {Expect{"deutsch.img", {"NOTIZ"}, {"BRIEF", "RECHNUNG", "WAS?"}},
                            Expect{"mixed.img", {"KAPUTT"}, {"GUT", "ZWEI"}}}) {
        const std::string image = (dir / e.image).string();
        const test::CliResult list = Run({"list", image});
        const test::CliResult check = Run({"check", "--json", image});
        const test::CliResult catalog = Run({"catalog", "--jsonl", image});
        for (const std::string& name : e.damaged) {
            // list reports damage on its error stream for each document, check and catalog in
            // their JSON, and show exits with 1 for a damaged document and 0 for a whole one.
            EXPECT_NE(list.err.find("[" + name + "]: 1 corrupt-text run skipped"), std::string::npos) << list.err;
            EXPECT_NE(check.out.find("\"name\": \"" + name + "\", \"health\": \"damaged\""), std::string::npos) << check.out;
            EXPECT_NE(catalog.out.find("\"document\": \"" + name + "\""), std::string::npos);
            EXPECT_EQ(Run({"show", image, "--doc", name}).status, 1) << name;
        }
        for (const std::string& name : e.whole) {
            // A whole document gets no bracketed note on the list's error stream.
            EXPECT_EQ(list.err.find("[" + name + "]"), std::string::npos) << list.err;
            EXPECT_NE(check.out.find("\"name\": \"" + name + "\", \"health\": \"whole\""), std::string::npos) << check.out;
            EXPECT_EQ(Run({"show", image, "--doc", name}).status, 0) << name;
        }
        // Each image holds a damaged document, so every command ends with status 1.
        EXPECT_EQ(list.status, 1);
        EXPECT_EQ(check.status, 1);
        EXPECT_EQ(catalog.status, 1);
        // One catalog row per document, damaged where the others say so.
        std::istringstream rows(catalog.out);
        std::size_t damagedRows = 0, n = 0;
        for (std::string row; std::getline(rows, row); ++n)
            if (row.find("\"state\": \"damaged\"") != std::string::npos) ++damagedRows;
        // Hidden entries add no catalog line, so the lines number exactly the damaged plus the
        // whole documents.
        EXPECT_EQ(n, e.damaged.size() + e.whole.size()) << catalog.out;
        EXPECT_EQ(damagedRows, e.damaged.size()) << catalog.out;
        EXPECT_EQ(Run({"convert", "-q", "-o", (dir / ("out-" + e.image)).string(), image}).status, 1);
    }
}

// A document whose one block holds part of its header and no text is read,
// converted and damaged alike in the check and the catalogue (the check once
// called it unreadable).
TEST_F(OneGrade, ADocumentWithoutTextIsDamagedAlikeEverywhere) {
    Bytes head = Doc(u"x");
    // resize keeps only the first 256 bytes, the one block written.
    head.resize(256);  // one block: the header cut short, no text after it
    ImageBuilder img;
    img.AddDocument(u"KOPF", head);
    img.EndDirectory();
    test::WriteFile(dir / "kopf.img", img.Build());
    const std::string image = (dir / "kopf.img").string();
    const test::CliResult check = Run({"check", "--json", image});
    EXPECT_NE(check.out.find("\"name\": \"KOPF\", \"health\": \"damaged\""), std::string::npos) << check.out;
    const test::CliResult catalog = Run({"catalog", "--jsonl", image});
    EXPECT_NE(catalog.out.find("\"state\": \"damaged\""), std::string::npos) << catalog.out;
    // list and check must agree on the exit status for this image.
    EXPECT_EQ(Run({"list", image}).status, check.status);
}

TEST_F(OneGrade, AHiddenEntryIsListedWithItsKindAndReachedByName) {
    fs::copy_file(fs::path(WP1_SOURCE_DIR) / "samples" / "deutsch.img", dir / "deutsch.img",
                  fs::copy_options::overwrite_existing);
    const std::string image = (dir / "deutsch.img").string();
    const test::CliResult list = Run({"list", image});
    // The plain listing shows the hidden kind label before the name.
    EXPECT_NE(list.out.find("  *hidden PRIVAT\n"), std::string::npos) << list.out;
    // The JSON listing gives slot, start block and block count for the hidden entry.
    EXPECT_NE(Run({"list", "--json", image}).out.find("\"kind\": \"hidden\", \"slot\": 5, \"start_block\": 28, "
                                                      "\"blocks\": 2, \"name\": \"PRIVAT\""),
              std::string::npos);
    const test::CliResult show = Run({"show", image, "--doc", "PRIVAT", "--text"});
    EXPECT_EQ(show.status, 0) << show.err;
    EXPECT_FALSE(show.out.empty());
    // show and extract reach the hidden entry by name; extract names its file after the image and
    // the entry.
    const test::CliResult extract = Run({"extract", image, "--doc", "PRIVAT", "-o", (dir / "x").string()});
    EXPECT_EQ(extract.status, 0) << extract.err;
    EXPECT_TRUE(fs::exists(dir / "x" / "deutsch.PRIVAT.wp1"));
    // The folder run leaves it out and says so.
    const test::CliResult convert = Run({"convert", "-o", (dir / "out").string(), image});
    // Converting the whole image skips the hidden entry with a note and writes no RTF for it.
    EXPECT_NE(convert.out.find("[PRIVAT]: hidden, not converted"), std::string::npos) << convert.out;
    EXPECT_FALSE(fs::exists(dir / "out" / "deutsch" / "PRIVAT.rtf"));
}

}  // namespace
}  // namespace wp1
