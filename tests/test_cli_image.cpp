// The built wp1conv run as a user runs it: list, extract and show on the
// bundled samples and on images made for one fault each.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "settings/Settings.h"
#include "support/CliRun.h"
#include "support/DocumentBuilder.h"
#include "support/ScratchDir.h"
#include "support/ImageBuilder.h"
#include "support/StreamBuilder.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;
using test::DocumentBuilder;
using test::ImageBuilder;
using test::StreamBuilder;

// Resolves a sample bundled with the sources, below the samples folder of the compile-time
// WP1_SOURCE_DIR; tests read these in place unless they need output written beside the image.
fs::path Sample(const std::string& name) { return fs::path(WP1_SOURCE_DIR) / "samples" / name; }

// Each test gets its own scratch folder, named after the test, which is passed to every run of the
// built program and holds whatever the test writes.
class Wp1conv : public ::testing::Test {
protected:

    test::CliResult Run(const std::vector<std::string>& args) {
        return test::RunProgram(test::Wp1conv(), args, dir);
    }

    // A copy of a sample in the scratch folder, so extraction beside it stays there.
    std::string Copy(const std::string& name) {
        // overwrite_existing lets one test copy the same sample more than once; without it
        // copy_file throws when the target already exists.
        fs::copy_file(Sample(name), dir / name, fs::copy_options::overwrite_existing);
        return (dir / name).string();
    }

    // scratch must be declared before dir: members are initialised in declaration order, and dir
    // binds a reference to scratch's path.
    test::ScratchDir scratch{"cli_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    const std::filesystem::path& dir = scratch.Path();
};

// The listing still reaches stdout when the status is 1; the failure comes only from NOTIZ's
// corrupt text.
TEST_F(Wp1conv, ListShowsRowsInSlotOrder) {
    const test::CliResult r = Run({"list", Sample("deutsch.img").string()});
    EXPECT_EQ(r.status, 1) << r.err;  // NOTIZ holds a run of corrupt text
    // Columns are row, slot, start block, block count and name; the NOTIZ row below is row 2 in
    // slot 3, so row and slot numbers can differ.
    EXPECT_NE(r.out.find("     0     0     14       5  BRIEF   \n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("     2     3     23       3  NOTIZ   \n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("*deleted"), std::string::npos);
    EXPECT_NE(r.out.find("*hidden"), std::string::npos);
    // An exact match: the only message is the command, the image path and the bracketed document
    // name, followed by what was lost.
    EXPECT_EQ(r.err, "wp1conv list: " + Sample("deutsch.img").string() +
                         " [NOTIZ]: 1 corrupt-text run skipped; its text is lost\n");
}

// A freshly built image with no entries gives one error row, yet the run still ends with 0.
TEST_F(Wp1conv, ListJsonRowsAndTheErrorRow) {
    const std::string blank = (dir / "blank.img").string();
    test::WriteFile(blank, ImageBuilder(20).Build());
    const test::CliResult r = Run({"list", "--json", Sample("english.img").string(), blank});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("{\"row\": 1, \"text\": \"LETTER  \", \"kind\": \"document\", \"slot\": 1, "
                         "\"start_block\": 15, \"blocks\": 5}"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"kind\": \"sysfile\""), std::string::npos);
    // The error row has row 0, kind "error" and null slot, start block and block count, and it
    // closes that image's object.
    EXPECT_NE(r.out.find("\"rows\": [{\"row\": 0, \"text\": \"*image error!\", \"kind\": \"error\", \"slot\": null, "
                         "\"start_block\": null, \"blocks\": null}]}"),
              std::string::npos)
        << r.out;
    // Each image is written as one JSON line, so two images give exactly two newlines.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);
}

TEST_F(Wp1conv, NamesFromTheDiskAreEscaped) {
    ImageBuilder img(20);
    // The name holds a control byte, a quote, a backslash, the byte 0xE4 and an ESC followed by
    // "[2", so every escaping rule is exercised at once.
    img.SetSlot(0, {'A', 0x01, '"', '\\', 0xE4, 0x1B, '[', '2'}, 0, 0);
    test::WriteFile(dir / "odd.img", img.Build());
    // The one entry is garbage for a WP-1 disk: listed only when asked for.
    const test::CliResult refused = Run({"list", (dir / "odd.img").string()});
    // With its only entry invalid, the image is refused by default and the run ends with 1.
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("does not look like a WP-1 disk image (1 of 1 entries invalid)"), std::string::npos)
        << refused.err;
    const test::CliResult plain = Run({"list", "--force", (dir / "odd.img").string()});
    // A backslash is doubled where it could be part of a name; on Windows it
    // never is (it parts folders), and messages print it as the system does.
    const std::string backslash = test::TestingWindowsBuild() ? "\\" : "\\\\";
    // In plain output, 0x01 and ESC appear as \x01 and \x1B, and 0xE4 appears as the UTF-8 bytes
    // C3 A4; the escaped ESC keeps a terminal from reading the following "[2" as a control
    // sequence.
    EXPECT_NE(plain.out.find("A\\x01\"" + backslash + "\xC3\xA4\\x1B[2\n"), std::string::npos) << plain.out;
    const test::CliResult json = Run({"list", "--json", "--force", (dir / "odd.img").string()});
    EXPECT_NE(json.out.find("\"text\": \"A\\u0001\\\"\\\\\xC3\xA4\\u001B[2\""), std::string::npos) << json.out;
}

TEST_F(Wp1conv, DamagedImagesListWhatCanBeReadAndFail) {
    // Both images go to one run: a failure in the first does not stop the second from being
    // listed.
    const test::CliResult r = Run({"list", Sample("cutoff.img").string(), Sample("damaged.img").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("FIRST"), std::string::npos);
    EXPECT_NE(r.out.find("LOST"), std::string::npos);  // the next image is still listed
    // The cut-off image still lists FIRST because the readable part of its directory is used.
    EXPECT_NE(r.err.find("cutoff.img: The file ends after 1000 of 3328 directory bytes"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("damaged.img [LOOP]: the block chain leads back into itself"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("damaged.img [LOST]: 4 of 6 blocks lie past the end of the image"), std::string::npos);

    const test::CliResult missing = Run({"list", (dir / "none.img").string()});
    EXPECT_EQ(missing.status, 1);
    // The reason for the missing file is the system's text, printed after the path as given.
    EXPECT_NE(missing.err.find("none.img: No such file or directory"), std::string::npos) << missing.err;
}

// Each usage error exits with 2: list with no image, an unknown option, extract with no image,
// show of an image without --doc, --defs without a value, and --defs naming a missing file.
TEST_F(Wp1conv, UsageErrorsExitWithTwo) {
    EXPECT_EQ(Run({"list"}).status, 2);
    EXPECT_EQ(Run({"list", "--bogus", "x.img"}).status, 2);
    EXPECT_EQ(Run({"extract"}).status, 2);
    EXPECT_EQ(Run({"show", Sample("deutsch.img").string()}).status, 2);  // an image needs --doc
    EXPECT_EQ(Run({"show", Sample("einladung.wp1").string(), "--defs"}).status, 2);
    EXPECT_EQ(Run({"show", Sample("einladung.wp1").string(), "--defs", (dir / "none.txt").string()}).status, 2);
    const test::CliResult help = Run({"extract", "--help"});
    // --help is not an error; it prints the usage to stdout and exits with 0.
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: wp1conv extract"), std::string::npos);
}

// Without --out, extraction goes to a wp1_temp folder beside the image, and Copy keeps that folder
// inside the scratch folder.
TEST_F(Wp1conv, ExtractWritesBesideTheImageWithSafeNames) {
    const std::string image = Copy("deutsch.img");
    const test::CliResult r = Run({"extract", image});
    EXPECT_EQ(r.status, 0) << r.err;
    const fs::path temp = dir / "wp1_temp";
    const auto extracted = [&](const std::string& name) { return test::JoinedByProgram(dir, {"wp1_temp", name}); };
    // One path per line, in the listing's order; each file is named as the image's stem, then the
    // document name, then .wp1.
    EXPECT_EQ(r.out, extracted("deutsch.BRIEF.wp1") + "\n" + extracted("deutsch.RECHNUNG.wp1") + "\n" +
                         extracted("deutsch.NOTIZ.wp1") + "\n" + extracted("deutsch.WAS_.wp1") + "\n");
    // BRIEF's listing row gave 5 blocks, so the extracted file is 5 × 256 = 1280 bytes.
    EXPECT_EQ(fs::file_size(temp / "deutsch.BRIEF.wp1"), 5u * 256u);

    // extract ends with 0 even though list ended with 1 on this same image because of NOTIZ.
    const test::CliResult one = Run({"extract", image, "--doc", "NOTIZ", "--out", (dir / "out").string()});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, test::JoinedByProgram(dir / "out", {"deutsch.NOTIZ.wp1"}) + "\n");

    // A user's folder: an existing file is kept unless --overwrite (or its
    // old spelling --force).
    const test::CliResult again = Run({"extract", image, "--doc", "NOTIZ", "--out", (dir / "out").string()});
    // The first extraction to out created the file, so this identical run refuses to replace it
    // and exits with 1.
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("exists; not replaced (give --overwrite to replace it)"), std::string::npos) << again.err;
    EXPECT_EQ(Run({"extract", image, "--doc", "NOTIZ", "--out", (dir / "out").string(), "--overwrite"}).status, 0);
    EXPECT_EQ(Run({"extract", image, "--doc", "NOTIZ", "--out", (dir / "out").string(), "--force"}).status, 0);

    // An unknown document name is a run-time failure with status 1, not a usage error with 2.
    const test::CliResult none = Run({"extract", image, "--doc", "NOPE"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no document named \"NOPE\""), std::string::npos);
}

// Extraction writes every document it can read, then ends with 1 because of the damaged ones.
TEST_F(Wp1conv, ExtractFromTheDamagedDiskKeepsWhatItCanAndFails) {
    const std::string image = Copy("damaged.img");
    const test::CliResult r = Run({"extract", image});
    EXPECT_EQ(r.status, 1);
    const fs::path temp = dir / "wp1_temp";
    EXPECT_NE(r.out.find(test::JoinedByProgram(dir, {"wp1_temp", "damaged.GOOD.wp1"})), std::string::npos);
    EXPECT_NE(r.out.find(test::JoinedByProgram(dir, {"wp1_temp", "damaged.LOST.wp1"})), std::string::npos);
    // The chain is cut where it would repeat, so LOOP keeps the 3 blocks read before that point.
    EXPECT_EQ(fs::file_size(temp / "damaged.LOOP.wp1"), 3u * 256u);
    // Of LOST's 6 blocks, 4 lie past the end; of the remaining two, the first is whole and the
    // second holds only 240 bytes, because the image ends inside it.
    EXPECT_EQ(fs::file_size(temp / "damaged.LOST.wp1"), 256u + 240u);
    EXPECT_NE(r.err.find("[LOOP]: the block chain leads back into itself after 3 blocks"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("[LOST]: 4 of 6 blocks lie past the end of the image; read what is there"),
              std::string::npos) << r.err;
}

TEST_F(Wp1conv, DocumentsOfTheSameNameDoNotOverwriteEachOther) {
    ImageBuilder img;
    // A one-character text stream, padded to 256 bytes; the same bytes are stored twice under one
    // name.
    const auto doc = DocumentBuilder().Stream(StreamBuilder().Text(u"x").End().Data()).PadTo(256).Build();
    img.AddDocument(u"SAME", doc);
    img.AddDocument(u"SAME", doc);
    test::WriteFile(dir / "twins.img", img.Build());
    const test::CliResult r = Run({"extract", (dir / "twins.img").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // The second document with the same name gets ".1" before the extension instead of replacing
    // the first.
    EXPECT_EQ(r.out, test::JoinedByProgram(dir, {"wp1_temp", "twins.SAME.wp1"}) + "\n" +
                         test::JoinedByProgram(dir, {"wp1_temp", "twins.SAME.1.wp1"}) + "\n");
}

TEST_F(Wp1conv, ShowPrintsTheLayoutSummaryAndTheConvertedBody) {
    const test::CliResult doc = Run({"show", Copy("einladung.wp1")});
    EXPECT_EQ(doc.status, 0) << doc.err;
    // show of a single document file prints the page layout summary without --doc.
    EXPECT_NE(doc.out.find("DIN A4\n\nlines/page: 70\ntext area: 58\n\nCPI 10\npages: 1\nsum lines: "), std::string::npos)
        << doc.out;

    const test::CliResult body = Run({"show", Copy("deutsch.img"), "--doc", "BRIEF", "--body"});
    EXPECT_EQ(body.status, 0) << body.err;
    // With --body, the converted body is printed as UTF-8 with markup such as \line and {\i …}.
    EXPECT_NE(body.out.find("Gr\xC3\xA4" "fin \xC3\x84nne"), std::string::npos);
    EXPECT_NE(body.out.find("Silben-\\line trennung"), std::string::npos);
    EXPECT_NE(body.out.find("{\\i baldige}"), std::string::npos);

    // Removing wp1_temp leaves no folder from the earlier shows before the next run.
    fs::remove_all(dir / "wp1_temp");
    // The definitions file holds the single line "/OX", ending in a newline.
    test::WriteFile(dir / "defs.txt", {'/', 'O', 'X', '\n'});
    const test::CliResult own = Run({"show", Copy("english.img"), "--doc", "FORMULAE", "--body", "--show-blanks=_",
                               "--defs", (dir / "defs.txt").string()});
    EXPECT_EQ(own.status, 0) << own.err;
    // With --show-blanks=_ the blank prints as '_', and the character after "/O" in the definition
    // shows in the output: X here, Q with the settings file below.
    EXPECT_NE(own.out.find("Overprint:_Xre"), std::string::npos) << own.out;
}

TEST_F(Wp1conv, SettingsFileGivesTheOwnDefinitions) {
    Settings settings = DefaultSettings(dir);
    // The same kind of definition, /OQ, but given through the settings file instead of --defs.
    settings.ownDefinitions = {u"/OQ"};
    WriteIni(dir / "typcon.ini", settings);
    const test::CliResult r = Run({"show", Copy("english.img"), "--doc", "FORMULAE", "--body", "--settings",
                             (dir / "typcon.ini").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Overprint: Qre"), std::string::npos) << r.out;
    // A missing settings file is a usage error, with status 2.
    EXPECT_EQ(Run({"show", Copy("einladung.wp1"), "--settings", (dir / "none.ini").string()}).status, 2);
}

TEST_F(Wp1conv, ShowOfDamagedDocumentsWarnsConvertsAndFails) {
    // --doc may be repeated; each document shown gets a "== path [NAME]" heading.
    const test::CliResult r = Run({"show", Copy("damaged.img"), "--doc", "LOST", "--doc", "GOOD"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("== " + (dir / "damaged.img").string() + " [LOST]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[GOOD]"), std::string::npos);
    // The partial last block is converted with the rest, and only a warning is printed.
    EXPECT_NE(r.err.find("[LOST]: the image ends inside block 22; its bytes were kept"), std::string::npos) << r.err;

    // 100 bytes of 'A' are too short for a document header.
    test::WriteFile(dir / "short.wp1", std::vector<std::uint8_t>(100, 0x41));
    const test::CliResult shortDoc = Run({"show", (dir / "short.wp1").string()});
    EXPECT_EQ(shortDoc.status, 1);
    EXPECT_NE(shortDoc.err.find("short.wp1: the document header is incomplete (100 of 467 bytes)"), std::string::npos)
        << shortDoc.err;
    // Even with an incomplete header, the layout summary is still printed before the run ends with
    // 1.
    EXPECT_NE(shortDoc.out.find("sum lines:"), std::string::npos);
}

}  // namespace
}  // namespace wp1
