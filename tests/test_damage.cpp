// The damage map of a disk: sectors named in the reader's log (both releases,
// the stand-in reader too), blocks placed on sectors, and the lines of text a
// damaged block spoils; merging several reads of one disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "capture/SectorLog.h"
#include "convert/DiskCheck.h"
#include "image/DamageMap.h"
#include "image/MergeReads.h"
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

// Reads a whole file byte for byte; used for the reader logs and the merge report.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Logs kept under tests/data/reader-logs in the source tree.
std::string RealLog(const std::string& name) { return Slurp(fs::path(WP1_SOURCE_DIR) / "tests/data/reader-logs" / name); }

using Marks = std::map<SectorAddress, SectorState>;

// The damage written into the real reader's damaged flux (see the logs' README).
Marks DamagedSampleMarks() {
    Marks m;
    // Only sectors 1 to 11 of track 1 conflict; sector 0 reads alike.
    for (int s = 1; s < 12; ++s) m[{1, s}] = SectorState::Conflict;
    m[{10, 1}] = SectorState::Missing;
    for (int s : {2, 4, 7, 9, 11}) m[{20, s}] = SectorState::Missing;
    m[{20, 6}] = SectorState::Bad;
    return m;
}

// Blocks count from 1: block b lies on track (b-1)/12, sector (b-1)%12, so 640 gives 639/12 = 53
// and 639%12 = 3.
TEST(DiskGeometry, BlocksLieTwelveToATrackInTheReadersOrder) {
    struct Case {
        std::uint16_t block;
        SectorAddress sector;
    };
    const Case cases[] = {{1, {0, 0}}, {12, {0, 11}}, {13, {1, 0}}, {14, {1, 1}}, {44, {3, 7}}, {640, {53, 3}}};
    for (const Case& c : cases) {
        EXPECT_EQ(kWp1Geometry.SectorOf(c.block), c.sector) << c.block;
        EXPECT_EQ(kWp1Geometry.BlockAt(c.sector), c.block) << c.sector.Text();
    }
    // BlockAt answers 0 for an address off the grid, such as a sector past 11 or a negative track.
    EXPECT_EQ(kWp1Geometry.BlockAt({3, 12}), 0) << "no sector 12 on a track";
    EXPECT_EQ(kWp1Geometry.BlockAt({-1, 0}), 0);
}

// The damaged flux read by both releases must give identical marks, and the clean reads none,
// though the logs differ in form; each is still recognised as the reader's log.
TEST(SectorLog, RealLogsOfBothReleasesNameTheSameSectors) {
    struct Case {
        const char* file;
        Marks expected;
    };
    const Case cases[] = {{"2021-damaged.log", DamagedSampleMarks()},
                          {"current-damaged.log", DamagedSampleMarks()},
                          {"2021-clean.log", {}},
                          {"current-clean.log", {}}};
    for (const Case& c : cases) {
        const SectorFacts f = ReadSectorFacts(RealLog(c.file));
        EXPECT_TRUE(f.readerLog) << c.file;
        EXPECT_EQ(f.marked, c.expected) << c.file;
    }
}

TEST(SectorLog, TheCurrentReleasesSectorListAloneNamesBadAndMissingSectors) {
    // The log of a read that ended before the sector map was printed.
    std::string log = RealLog("current-damaged.log");
    // Cutting at the map's heading leaves only the per-track sector lists.
    log.resize(log.find("Tracks ->"));
    const SectorFacts f = ReadSectorFacts(log);
    EXPECT_EQ(f.StateOf({20, 6}), SectorState::Bad);
    EXPECT_EQ(f.StateOf({10, 1}), SectorState::Missing);
    EXPECT_EQ(f.StateOf({20, 9}), SectorState::Missing);
    EXPECT_EQ(f.StateOf({20, 5}), SectorState::Good);
    // Sector 1.3 lies in the conflicting range, yet reads Good here.
    EXPECT_EQ(f.StateOf({1, 3}), SectorState::Good) << "conflicts show only in the map";
}

// A blank disk gives Missing at both corners of the grid, sector 0.0 and sector 77.11.
TEST(SectorLog, BlankDisksReadAsMissingEverywhere) {
    const SectorFacts current = ReadSectorFacts(RealLog("current-blank-disk.log"));
    EXPECT_TRUE(current.readerLog);
    EXPECT_EQ(current.StateOf({0, 0}), SectorState::Missing);
    EXPECT_EQ(current.StateOf({77, 11}), SectorState::Missing);
    EXPECT_TRUE(ReadSectorFacts(RealLog("2021-blank-disk.log")).readerLog);
}

TEST(SectorLog, TheStandInReaderIsReadInBothForms) {
    test::ScratchDir scratch("sector_log_stand_in");
    // The images go to the scratch folder: the reader runs in the test's own.
    const std::string a = (scratch.Path() / "a.img").string(), b = (scratch.Path() / "b.img").string();
    const std::vector<std::vector<std::string>> forms = {
        {"read", "brother", "-s", ":d=1", "-o", a, "--fake-mode", "conflicts"},
        {"read", "-c", "brother", "--240", "-s", "drive:1", "-o", b, "--fake-mode", "conflicts"}};
    for (const auto& args : forms) {
        const test::CliResult r = test::RunProgram(WP1_BINARY_DIR "/fake_fluxengine", args, scratch.Path());
        ASSERT_EQ(r.status, 0) << r.err;
        const SectorFacts f = ReadSectorFacts(r.out);
        EXPECT_EQ(f.marked, (Marks{{{10, 3}, SectorState::Conflict},
                                   {{10, 7}, SectorState::Conflict},
                                   {{40, 8}, SectorState::Bad}}))
            << args[1];
    }
}

TEST(SectorLog, TextsThatAreNotTheReadersLogGiveNoFacts) {
    // Each text carries a phrase or shape from the log without being one: a failure line with no
    // track, the phrase inside a path, an unrelated header, binary bytes with an embedded NUL.
    const std::string texts[] = {
        "",
        "Failed to read sector 3 (bad checksum)\n",  // no track around it
        "Reading from: /disks/Failed to read sector 4/x.flux:d=1\n  1.0: 199 ms in 5 bytes\n"
        "       24 records, 12 sectors; \n",
        "H.SS\nhello world\n",
        std::string("\0\xff\n\n\r\n 1.0:\n", 12),
    };
    // None of these may mark a sector.
    for (const std::string& t : texts) EXPECT_TRUE(ReadSectorFacts(t).marked.empty()) << t;
    // Plain notes are not taken for the reader's log at all.
    EXPECT_FALSE(ReadSectorFacts("just some notes\n  about a disk\n").readerLog);
}

// A document of 40 lines "Zeile 01" .. "Zeile 40", each a line-start code, 8
// letters and a paragraph end (10 bytes), then the end mark, which closes an
// empty 41st line. Its stream begins in the header at byte 448 (no tab
// stops), so the document's block k (from 1) holds stream bytes
// [256(k-1) - 448, 256k - 448), and line i shows stream bytes [10(i-1), 10i):
//   block 1 (disk block 14): header only; block 2 (15): lines 1-7;
//   block 3 (16): lines 7-32; block 4 (17): lines 33-41.
std::vector<std::uint8_t> FortyLines() {
    StreamBuilder s;
    for (int i = 1; i <= 40; ++i) {
        std::u16string text = u"Zeile 00";
        // Tens and units digits: i = 7 gives "Zeile 07", i = 40 gives "Zeile 40".
        text[6] = static_cast<char16_t>(u'0' + i / 10);
        text[7] = static_cast<char16_t>(u'0' + i % 10);
        s.LineStart().Text(text).ParagraphEnd();
    }
    // End() adds the end mark that closes the empty 41st line.
    return DocumentBuilder().Stream(s.End().Data()).Build();
}

std::vector<std::uint8_t> TwoDocumentDisk() {
    ImageBuilder img;
    img.AddDocument(u"BRIEF", FortyLines());                                            // blocks 14-17
    img.AddDocument(u"NOTIZ", DocumentBuilder().Stream(StreamBuilder().LineStart().Text(u"kurz").End().Data()).Build());  // 18-19
    img.EndDirectory();
    return img.Build();
}

// SectorFacts as if read from a reader's log, with readerLog set, naming just the given sectors.
SectorFacts Marked(std::initializer_list<std::pair<SectorAddress, SectorState>> marks) {
    SectorFacts f;
    f.readerLog = true;
    for (const auto& [a, s] : marks) f.Mark(a, s);
    return f;
}

// Marking the sector of one BRIEF block bad must damage BRIEF alone and point to that block's
// lines; block 14 holds only header bytes, so it has no line range.
TEST(DiskCheck, ASectorNamedBadMapsToItsDocumentAndLines) {
    struct Case {
        std::uint16_t block;
        std::optional<LineRange> lines;
    };
    const Case cases[] = {{14, std::nullopt}, {15, LineRange{1, 7}}, {16, LineRange{7, 32}}, {17, LineRange{33, 41}}};
    const DiskImage image(TwoDocumentDisk());
    for (const Case& c : cases) {
        // SectorOf picks the sector to mark, so this test follows the geometry checked above.
        const ImageCheck check = CheckImage(image, Marked({{kWp1Geometry.SectorOf(c.block), SectorState::Bad}}));
        ASSERT_EQ(check.documents.size(), 2u);
        const DocumentCheck& brief = check.documents[0];
        EXPECT_EQ(brief.health, DocumentHealth::Damaged) << c.block;
        EXPECT_EQ(check.documents[1].health, DocumentHealth::Whole) << c.block;
        ASSERT_EQ(brief.damaged.size(), 1u) << c.block;
        EXPECT_EQ(brief.damaged[0].place.block, c.block);
        ASSERT_EQ(brief.damaged[0].lines.has_value(), c.lines.has_value()) << c.block;
        if (c.lines) {
            EXPECT_EQ(brief.damaged[0].lines->first, c.lines->first) << c.block;
            EXPECT_EQ(brief.damaged[0].lines->last, c.lines->last) << c.block;
        }
    }
    const ImageCheck one = CheckImage(image, Marked({{{1, 3}, SectorState::Bad}}));
    EXPECT_EQ(one.Summary(), u"2 documents: 1 whole, 1 damaged (BRIEF: lines 7-32 from bad sector 1.3), 0 unreadable");
}

TEST(DiskCheck, WholeDisksAndDisksCutShort) {
    const std::vector<std::uint8_t> disk = TwoDocumentDisk();
    // Empty SectorFacts, with no log read, leave the image alone to decide.
    const ImageCheck whole = CheckImage(DiskImage(disk), SectorFacts{});
    EXPECT_TRUE(whole.AllWhole());
    EXPECT_EQ(whole.Summary(), u"2 documents: 2 whole, 0 damaged, 0 unreadable");

    // Cut inside block 16: it is partial, block 17 and all of NOTIZ lie past the end.
    std::vector<std::uint8_t> cut(disk.begin(), disk.begin() + 15 * 256 + 100);
    // Block 16 starts at byte 15*256, so this image ends 100 bytes into it.
    const ImageCheck c = CheckImage(DiskImage(cut), SectorFacts{});
    ASSERT_EQ(c.documents.size(), 2u);
    const DocumentCheck& brief = c.documents[0];
    ASSERT_EQ(brief.damaged.size(), 2u);
    EXPECT_TRUE(brief.damaged[0].place.partial);
    EXPECT_EQ(brief.damaged[0].lines->first, 7u);
    EXPECT_TRUE(brief.damaged[1].place.pastEnd);
    // NOTIZ, in blocks 18-19, has no byte left and counts as unreadable rather than damaged.
    EXPECT_EQ(c.documents[1].health, DocumentHealth::Unreadable);
    EXPECT_FALSE(c.AllWhole());

    // A damaged directory spoils every document.
    const ImageCheck dir = CheckImage(DiskImage(disk), Marked({{{0, 5}, SectorState::Missing}}));
    // Sector 0.5 is block 6, a directory block, reported apart from the documents.
    ASSERT_EQ(dir.directoryDamage.size(), 1u);
    EXPECT_EQ(dir.directoryDamage[0].block, 6);
    EXPECT_FALSE(dir.AllWhole());
}

// ---------------------------------------------------------------- merging

std::vector<std::uint8_t> WithBlock(std::vector<std::uint8_t> image, std::uint16_t block, std::uint8_t fill) {
    // Block k covers image bytes [256(k-1), 256k); all 256 of them are set to one value.
    std::fill_n(image.begin() + (block - 1) * 256, 256, fill);
    return image;
}

std::vector<std::uint8_t> WithRandomBlock(std::vector<std::uint8_t> image, std::uint16_t block, unsigned seed) {
    std::mt19937 rng(seed);
    // Seeded noise: the same seed gives the same block, different seeds different ones.
    for (std::size_t i = 0; i < 256; ++i) image[(block - 1) * 256 + i] = static_cast<std::uint8_t>(rng());
    return image;
}

// Pairs each image with the log at its position; images beyond the end of logs get none.
MergeResult Merge(const std::vector<std::vector<std::uint8_t>>& images, const std::vector<std::optional<SectorFacts>>& logs = {}) {
    std::vector<MergeRead> reads;
    for (std::size_t i = 0; i < images.size(); ++i) reads.push_back({images[i], i < logs.size() ? logs[i] : std::nullopt});
    return MergeReads(reads);
}

// Only blocks in r.decided are found; any other block gives nullptr.
const MergedBlock* Decided(const MergeResult& r, std::uint32_t block) {
    for (const MergedBlock& b : r.decided)
        if (b.block == block) return &b;
    return nullptr;
}

TEST(MergeReads, ThreeDamagedReadsGiveTheDiskBackByteForByte) {
    const std::vector<std::uint8_t> disk = TwoDocumentDisk();
    // Each read is spoiled somewhere else: block 16 zeroed, blocks 3 and 17 noisy, and everything
    // from byte 17 of block 301 on absent.
    const auto zeros = WithBlock(disk, 16, 0);
    const auto noise = WithRandomBlock(WithRandomBlock(disk, 3, 1), 17, 2);
    const std::vector<std::uint8_t> shortRead(disk.begin(), disk.begin() + 300 * 256 + 17);
    const MergeResult r = Merge({zeros, noise, shortRead});
    EXPECT_EQ(r.bytes, disk);
    EXPECT_FALSE(r.AnyDoubt());
    // For block 16, reads 1 and 2 agree against read 0, so the vote takes them.
    EXPECT_EQ(Decided(r, 16)->decision, MergeDecision::Vote);
    EXPECT_EQ(Decided(r, 16)->taken, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(Decided(r, 3)->decision, MergeDecision::Vote);
    // Only read 2 lacks block 301; it is filled from the reads that have it, and read 2 is named
    // as lacking.
    EXPECT_EQ(Decided(r, 301)->decision, MergeDecision::Filled);
    EXPECT_EQ(Decided(r, 301)->lacking, std::vector<std::size_t>{2});
    // A block that every read gives alike is not listed.
    EXPECT_EQ(Decided(r, 15), nullptr) << "read alike by all";
}

// Two reads split on block 16 with no majority; the read whose log marks 1.3 conflicting loses,
// whichever position it holds.
TEST(MergeReads, ATieIsDecidedByTheLog) {
    const std::vector<std::uint8_t> disk = TwoDocumentDisk();
    const auto other = WithRandomBlock(disk, 16, 7);
    const SectorFacts good = Marked({});
    const SectorFacts conflict = Marked({{{1, 3}, SectorState::Conflict}});
    for (bool swap : {false, true}) {
        const MergeResult r = swap ? Merge({disk, other}, {good, conflict}) : Merge({other, disk}, {conflict, good});
        EXPECT_EQ(r.bytes, disk) << swap;
        ASSERT_NE(Decided(r, 16), nullptr);
        EXPECT_EQ(Decided(r, 16)->decision, MergeDecision::Log);
    }
    // Without logs the tie stays in doubt, with the first read's bytes.
    const MergeResult none = Merge({other, disk});
    EXPECT_EQ(Decided(none, 16)->decision, MergeDecision::Doubt);
    EXPECT_EQ(none.bytes, other);
}

// Agreement between reads whose logs call the sector missing counts for nothing against the one
// read, with no log, that has it.
TEST(MergeReads, AReadThatLacksABlockNeverOutvotesOneThatHasIt) {
    const std::vector<std::uint8_t> disk = TwoDocumentDisk();
    const auto zeros = WithBlock(disk, 16, 0);
    const SectorFacts missing = Marked({{{1, 3}, SectorState::Missing}});
    // Two reads agree on zeros for a sector their logs call missing.
    const MergeResult r = Merge({zeros, zeros, disk}, {missing, missing, std::nullopt});
    EXPECT_EQ(r.bytes, disk);
    EXPECT_EQ(Decided(r, 16)->decision, MergeDecision::Filled);
    EXPECT_EQ(Decided(r, 16)->lacking, (std::vector<std::size_t>{0, 1}));
}

// Both reads are logged bad and their bytes differ, so nothing settles block 16; it is the only
// block listed.
TEST(MergeReads, ABlockBadInEveryReadStaysInDoubt) {
    const std::vector<std::uint8_t> disk = TwoDocumentDisk();
    const SectorFacts bad = Marked({{{1, 3}, SectorState::Bad}});
    const MergeResult r = Merge({WithRandomBlock(disk, 16, 1), WithRandomBlock(disk, 16, 2)}, {bad, bad});
    ASSERT_NE(Decided(r, 16), nullptr);
    EXPECT_EQ(Decided(r, 16)->decision, MergeDecision::Doubt);
    EXPECT_TRUE(r.AnyDoubt());
    EXPECT_EQ(r.decided.size(), 1u);
}

// ---------------------------------------------------------------- the commands

class CheckAndMerge : public ::testing::Test {
protected:
    // Runs the wp1conv program in the test's scratch folder.
    test::CliResult Run(const std::vector<std::string>& args) {
        return test::RunProgram(test::Wp1conv(), args, dir);
    }
    // Writes bytes into the scratch folder and returns the full path to pass as an argument.
    std::string Put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        test::WriteFile(dir / name, bytes);
        return (dir / name).string();
    }
    std::string PutText(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }

    // The folder is named after the running test, so no two tests share files.
    test::ScratchDir scratch{"damage_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    // Declared after scratch: members are built in declaration order, so the reference binds to a
    // folder that already exists.
    const fs::path& dir = scratch.Path();
};

// A 2021-form log naming sector 3 of track 1 (block 16) bad, and the same in
// the current form.
const std::string kLog2021 =
    "Reading from: disk.flux:d=1:s=0:t=0-81\n  1.0: 199.999 ms in 52219 bytes\n"
    "       24 records, 12 sectors; 3.83us clock (261kHz); \n       Failed to read sector 3 (bad checksum); \n"
    "       logical track 1.0; 3072 bytes decoded.\n";
// Track 1 in the current form: its twelve sectors listed over two lines, then the byte count.
const std::string kLogCurrent =
    "R 1.0: 199 ms in 52219 bytes\n       sectors: 1.0.0 1.0.1 1.0.2 1.0.3! 1.0.4 1.0.5 1.0.6 1.0.7 1.0.8 \n"
    "       1.0.9 1.0.10 1.0.11\n       3072 bytes decoded\n\n";

// Exit status is 0 when every document is whole, 1 when damage is found or the image cannot be
// read, and 2 for an argument list it refuses.
TEST_F(CheckAndMerge, CheckTakesTheLogBesideTheImageOrTheOneGiven) {
    const std::string image = Put("disk.img", TwoDocumentDisk());
    const test::CliResult clean = Run({"check", image});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_NE(clean.out.find("disk.img: 2 documents: 2 whole, 0 damaged, 0 unreadable"), std::string::npos) << clean.out;

    // disk.log beside disk.img is found without being named.
    PutText("disk.log", kLog2021);
    const test::CliResult beside = Run({"check", image});
    EXPECT_EQ(beside.status, 1);
    EXPECT_NE(beside.out.find("(BRIEF: lines 7-32 from bad sector 1.3)"), std::string::npos) << beside.out;

    // A log given by --log may have any name; the JSON names the sector, its state and the line
    // range.
    const test::CliResult given = Run({"check", "--json", "--log", PutText("other.txt", kLogCurrent), image});
    EXPECT_EQ(given.status, 1);
    EXPECT_NE(given.out.find("\"sector\": \"1.3\", \"sector_state\": \"bad\""), std::string::npos) << given.out;
    EXPECT_NE(given.out.find("\"lines\": [7, 32]"), std::string::npos) << given.out;

    // Not the reader's log: no sector facts, no error.
    const test::CliResult notes = Run({"check", "--log", PutText("notes.log", "Failed to read sector 3\n"), image});
    // Text that is not the reader's log is passed over rather than failing the check.
    EXPECT_EQ(notes.status, 0) << notes.err;

    // --log together with two images is refused.
    EXPECT_EQ(Run({"check", "--log", "x.log", image, image}).status, 2);
    // A missing image is a failed check, not an argument error.
    EXPECT_EQ(Run({"check", (dir / "none.img").string()}).status, 1);
}

// Read b changes block 16 and read c block 30; for block 16, a and c agree but every log calls it
// bad, so it stays in doubt, while block 30 goes to the vote of a and b.
TEST_F(CheckAndMerge, MergeWritesANewImageAndReportsBlocksInDoubt) {
    const std::vector<std::uint8_t> disk = TwoDocumentDisk();
    // Every log calls block 16's sector bad: it stays in doubt, with the
    // first read's bytes, which keep the text's lines as they were.
    const std::string a = Put("001.img", disk);
    const std::string b = Put("001.r2.img", WithRandomBlock(disk, 16, 2));
    const std::string c = Put("001.r3.img", WithBlock(disk, 30, 0xAA));
    const std::string bad = PutText("bad.log", kLog2021);
    const std::string out = (dir / "merged.img").string(), report = (dir / "merged.json").string();
    const test::CliResult r =
        Run({"merge", a, b, c, "-o", out, "--log", bad, "--log", bad, "--log", bad, "--report", report});
    // Status 1 because a block remains in doubt.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("block 16 (sector 1.3) in doubt: BRIEF lines 7-32"), std::string::npos) << r.out;
    const std::string json = Slurp(report);
    EXPECT_NE(json.find("{\"block\": 16, \"sector\": \"1.3\", \"decision\": \"doubt\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"name\": \"BRIEF\", \"lines\": [7, 32]"), std::string::npos) << json;
    // Block 30 is sector 2.5: (30-1)/12 = 2 and (30-1)%12 = 5.
    EXPECT_NE(json.find("{\"block\": 30, \"sector\": \"2.5\", \"decision\": \"vote\""), std::string::npos) << json;

    // Never over an existing file; nothing is changed.
    const std::string before = Slurp(out);
    // Writing onto the existing merged.img is refused with status 1.
    const test::CliResult again = Run({"merge", a, b, "-o", out});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("exists already"), std::string::npos);
    EXPECT_EQ(Slurp(out), before);

    // Without logs: three values of block 16, one each, stay in doubt; two
    // reads against one give the disk back whole.
    const test::CliResult tie = Run({"merge", b, Put("001.r4.img", WithRandomBlock(disk, 16, 4)), c, "-o", (dir / "m2.img").string()});
    EXPECT_EQ(tie.status, 1) << tie.out;
    EXPECT_NE(tie.out.find("block 16 (sector 1.3) in doubt: BRIEF"), std::string::npos) << tie.out;
    // The two clean copies outvote c's block 30, so the output equals the disk and the status is
    // 0.
    const test::CliResult whole = Run({"merge", c, Put("001.r5.img", disk), Put("001.r6.img", disk), "-o", (dir / "m3.img").string()});
    EXPECT_EQ(whole.status, 0) << whole.out << whole.err;
    EXPECT_EQ(test::ReadFile(dir / "m3.img"), disk);

    // One image alone, no -o, or fewer logs than images are argument errors.
    EXPECT_EQ(Run({"merge", a, "-o", (dir / "m4.img").string()}).status, 2);
    EXPECT_EQ(Run({"merge", a, b}).status, 2);
    EXPECT_EQ(Run({"merge", a, b, "-o", (dir / "m5.img").string(), "--log", bad}).status, 2);
}

}  // namespace
}  // namespace wp1

namespace wp1 {
namespace {

// The real reader (the shared folder beside the source tree, or
// WP1_FLUX_READER_DIR) reads flux files of the sample disks; check takes its
// image and log as a capture leaves them.
fs::path ReaderDir() {
    // WP1_FLUX_READER_DIR, when set, replaces the default folder beside the source tree.
    const char* dir = std::getenv("WP1_FLUX_READER_DIR");
    return dir ? fs::path(dir) : fs::path(WP1_SOURCE_DIR) / ".." / "shared" / "flux-reader";
}

// Each sample flux is read by the real reader, its output saved as d.log beside d.img, and check's
// summary compared; the damaged disk read by either release must give the same summary.
TEST_F(CheckAndMerge, TheRealReadersImageAndLogGiveTheDamagedSectorsDocumentsAndLines) {
    struct Case {
        const char* release;
        const char* flux;
        int status;
        std::string summary;
    };
    const std::string damaged =
        "d.img: 5 documents: 2 whole, 3 damaged (BRIEF: lines 1-p2:9 from conflicting sectors 1.1 to 1.5, "
        "RECHNUNG: lines 1-13 from conflicting sectors 1.6 to 1.9, NOTIZ: lines 1-2 from conflicting sectors "
        "1.10, 1.11; 1 corrupt-text run), 0 unreadable";
    const Case cases[] = {
        {"2021", "english-2021.flux", 0, "d.img: 3 documents: 3 whole, 0 damaged, 0 unreadable"},
        {"2021", "deutsch-damaged-2021.flux", 1, damaged},
        {"current", "deutsch-damaged-current.flux", 1, damaged},
    };
    for (const Case& c : cases) {
        const fs::path reader = ReaderDir() / (std::string("fluxengine-") + c.release);
        // A release that is not installed skips the rest of the test instead of failing it.
        if (!fs::exists(reader)) GTEST_SKIP() << reader << " is not there";
        // The cases share one folder, so the previous case's image and log are removed first.
        fs::remove(dir / "d.img");
        fs::remove(dir / "d.log");
        // The 2021 release takes the older argument form, the current release the newer.
        const std::vector<std::string> args =
            std::string(c.release) == "2021"
                ? std::vector<std::string>{"read", "brother", "-s", ":d=1", "-o", (dir / "d.img").string(), "-s", (ReaderDir() / c.flux).string()}
                : std::vector<std::string>{"read", "-c", "brother", "--240", "-s", "drive:1", "-o", (dir / "d.img").string(), "-s",
                                           (ReaderDir() / c.flux).string()};
        const test::CliResult read = test::RunProgram(reader, args, dir);
        // Status 127 means the reader could not start, which also skips.
        if (read.status == 127) GTEST_SKIP() << reader << " cannot start (missing libraries? see scripts/install-deps)";
        ASSERT_EQ(read.status, 0) << c.flux << "\n" << read.err;
        PutText("d.log", read.out);
        const test::CliResult r = Run({"check", (dir / "d.img").string()});
        EXPECT_EQ(r.status, c.status) << c.flux << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(c.summary), std::string::npos) << c.flux << "\n" << r.out;
    }
}

}  // namespace
}  // namespace wp1
