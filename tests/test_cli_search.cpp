// wp1conv grep and wp1conv catalog run as a user runs them, on a generated
// shelf: matches as grep -n prints them, header and footer lines, -l, -C,
// --json, exit codes with damaged and foreign images, and the catalogue's
// formats with the same letter on two disks.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "base/wbasic.h"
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

// Builds a document with one paragraph per entry of lines, each opened with LineStart and closed
// with ParagraphEnd, plus a one-line header ("Seite %1" unless given), padded to 256 bytes.
Bytes Letter(const std::vector<std::u16string>& lines, std::u16string_view header = u"Seite %1") {
    StreamBuilder s;
    for (const auto& l : lines) s.LineStart().Text(l).ParagraphEnd();
    s.End();
    return DocumentBuilder()
        .Page(3, 3, 2, 2, 58)
        .HeaderLine(StreamBuilder().Text(header).Data())
        .Columns(10, 70, 24)
        .Stream(s.Data())
        .PadTo(256)
        .Build();
}

// Written to two disks under different names, so grep finds it twice and catalog can compare
// hashes; ß and ü test how -i folds characters.
const std::vector<std::u16string> kGrandmother = {u"Liebe Oma,",       u"das Haus in der Hauptstra\u00DFe",
                                                  u"ist verkauft.",    u"Herr M\u00FCller kam gestern.",
                                                  u"Viele Gr\u00FC\u00DFe"};

class GrepCli : public ::testing::Test {
protected:
    // The names disk2 and disk10 sort differently in byte order and in natural order, so the tests
    // can show which order is used.
    void SetUp() override {
        fs::create_directories(dir / "shelf");
        ImageBuilder a;
        a.AddDocument(u"OMA", Letter(kGrandmother));
        a.AddDocument(u"NOTIZ", Letter({u"Einkaufen: Brot"}, u"Notizen Oma"));
        a.EndDirectory();
        test::WriteFile(dir / "shelf" / "disk2.img", a.Build());
        ImageBuilder b;
        b.AddDocument(u"KOPIE", Letter(kGrandmother));
        b.EndDirectory();
        test::WriteFile(dir / "shelf" / "disk10.img", b.Build());
    }

    // Bytes that never were a WP-1 disk.
    void AddNoise() {
        // A fixed seed gives the same noise on every run, so the "not a WP-1 disk" outcome is
        // repeatable.
        Bytes noise(640 * 256);
        std::mt19937 rng(3);
        for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
        test::WriteFile(dir / "shelf" / "disk3.img", noise);
    }

    test::CliResult Run(const std::vector<std::string>& args) {
        return test::RunProgram(test::Wp1conv(), args, dir);
    }
    std::string Shelf() const { return (dir / "shelf").string(); }
    // An image found in the shelf, as grep and catalog name it.
    std::string Image(const std::string& name) const { return test::JoinedByProgram(dir / "shelf", {name}); }

    test::ScratchDir scratch{"cli_search_" +
                             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    const fs::path& dir = scratch.Path();
};

TEST_F(GrepCli, PrintsMatchesLikeGrepInNaturalOrder) {
    const test::CliResult r = Run({"grep", "-i", "grusse", Shelf()});
    EXPECT_EQ(r.status, 0) << r.err;
    // disk2 comes before disk10, which is natural order; with -i, "grusse" matches "Grüße".
    EXPECT_EQ(r.out, Image("disk2.img") + " [OMA]:5: Viele Gr\u00FC\u00DFe\n" + Image("disk10.img") +
                         " [KOPIE]:5: Viele Gr\u00FC\u00DFe\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(GrepCli, ExitStatusAndPatternKinds) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string outHas;
    };
    // Worked cases: "strasse" fails without -i but matches "Hauptstraße" with it, and "-i MULLER"
    // finds "Müller"; -F makes "." literal, so "Oma." finds nothing, whereas the basic pattern
    // matches "Oma,"; an invalid -E pattern, -C without a value, and no pattern at all each give
    // 2.
    const Case cases[] = {
        {{"strasse"}, 1, ""},
        {{"-i", "strasse"}, 0, "[OMA]:2: das Haus in der Hauptstra\u00DFe"},
        {{"-i", "MULLER"}, 0, "[OMA]:4: Herr M\u00FCller kam gestern."},
        {{"-E", "^(Liebe|Viele) "}, 0, "[OMA]:1: Liebe Oma,"},
        {{"-F", "Oma."}, 1, ""},
        {{"Oma."}, 0, "[OMA]:1: Liebe Oma,"},  // a basic expression: "." is any character
        {{"-E", "("}, 2, ""},
        {{"-C"}, 2, ""},
        {{}, 2, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"grep"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The shelf is not appended after a trailing -C, so -C stays without its value, nor to the
        // empty case, so that run has no pattern.
        if (!c.args.empty() && c.args.back() != "-C") args.push_back(Shelf());
        const test::CliResult r = Run(args);
        EXPECT_EQ(r.status, c.status) << testing::PrintToString(c.args) << r.err;
        if (!c.outHas.empty()) {
            EXPECT_NE(r.out.find(c.outHas), std::string::npos) << r.out;
        }
    }
    // A missing path gives grep's 2, whereas list gives 1 for the same fault.
    const test::CliResult missing = Run({"grep", "Oma", (dir / "nowhere").string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("nowhere: No such file or directory"), std::string::npos) << missing.err;
}

TEST_F(GrepCli, HeaderLinesAreReportedAsSuch) {
    const test::CliResult r = Run({"grep", "Oma", Image("disk2.img")});
    EXPECT_EQ(r.status, 0) << r.err;
    // A match in the header shows "header" where a body match shows its line number.
    EXPECT_NE(r.out.find(Image("disk2.img") + " [NOTIZ]:header: Notizen Oma"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" [OMA]:1: Liebe Oma,"), std::string::npos) << r.out;
}

TEST_F(GrepCli, ForeignAndDamagedImagesAreReportedAndSkipped) {
    AddNoise();
    // Cut off inside the second document.
    ImageBuilder cut;
    // HALB's 30 lines are long enough that the cut leaves part of it unread.
    cut.AddDocument(u"GANZ", Letter({u"Liebe Oma, ganz"}));
    cut.AddDocument(u"HALB", Letter(std::vector<std::u16string>(30, u"Liebe Oma, halb")));
    cut.EndDirectory();
    // The file ends after the first block of the second document: (start block + 1) × 256 bytes.
    test::WriteFile(dir / "shelf" / "disk4.img", cut.BuildTruncated((cut.StartBlockOf(1) + 1) * 256));

    const test::CliResult r = Run({"grep", "-l", "Oma", Shelf()});
    // Found, but an image could not be searched: grep's 2.
    EXPECT_EQ(r.status, 2) << r.err;
    // -l prints each matching document once; HALB is listed because its readable part matches, and
    // the noise image disk3 lists nothing.
    EXPECT_EQ(r.out, Image("disk2.img") + " [OMA]\n" + Image("disk2.img") + " [NOTIZ]\n" + Image("disk4.img") +
                         " [GANZ]\n" + Image("disk4.img") + " [HALB]\n" + Image("disk10.img") + " [KOPIE]\n");
    EXPECT_NE(r.err.find(Image("disk3.img") + ": does not look like a WP-1 disk image"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(Image("disk4.img") + " [HALB]: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("searched as far as it could be read"), std::string::npos) << r.err;

    // -s silences the messages, but the status still reports the unsearchable image.
    const test::CliResult quiet = Run({"grep", "-s", "Oma", Image("disk3.img")});
    EXPECT_EQ(quiet.status, 2);
    EXPECT_EQ(quiet.err, "");
}

TEST_F(GrepCli, ContextLinesAndGroups) {
    // -E given after the pattern still applies; in this output, matched lines carry ":n:" and
    // context lines carry "-n-".
    const test::CliResult r = Run({"grep", "-C", "1", "-i", "verkauft|gestern", "-E", Image("disk10.img")});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string img = Image("disk10.img") + " [KOPIE]";
    EXPECT_EQ(r.out, img + "-2- das Haus in der Hauptstra\u00DFe\n" + img + ":3: ist verkauft.\n" + img +
                         ":4: Herr M\u00FCller kam gestern.\n" + img + "-5- Viele Gr\u00FC\u00DFe\n");
    const test::CliResult two = Run({"grep", "-C1", "Liebe", Shelf()});
    // The attached form -C1 is accepted, and separate groups are divided by a "--" line.
    EXPECT_NE(two.out.find("\n--\n"), std::string::npos) << two.out;
}

TEST_F(GrepCli, JsonForTools) {
    // --json names the image exactly as given on the command line.
    const std::string image = (dir / "shelf" / "disk2.img").string();  // named as given
    const test::CliResult r = Run({"grep", "--json", "-i", "GRUSSE", image});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"image\": \"" + image +
                         "\", \"document\": \"OMA\", \"slot\": 0, \"place\": \"text\", \"line\": 5, \"page\": 1, "
                         "\"screen_line\": 4, \"match\": true, \"text\": \"Viele Gr\u00FC\u00DFe\"}\n");
}

// disk1 sits in a subfolder, so it appears only with -r.
TEST_F(GrepCli, CatalogFormatsShowTheSameLetterOnTwoDisks) {
    AddNoise();
    fs::create_directories(dir / "shelf" / "more");
    fs::copy_file(dir / "shelf" / "disk2.img", dir / "shelf" / "more" / "disk1.img");

    const test::CliResult table = Run({"catalog", Shelf()});
    // The noise image makes the catalogue end with 1, but it is still listed as unreadable.
    EXPECT_EQ(table.status, 1) << table.err;  // the noise
    const auto at = [&](const std::string& text) { return table.out.find(text); };
    ASSERT_NE(at("disk2.img"), std::string::npos) << table.out;
    EXPECT_LT(at("disk2.img"), at("disk3.img"));
    EXPECT_LT(at("disk3.img"), at("disk10.img"));
    EXPECT_EQ(at("disk1.img"), std::string::npos);  // not recursive
    EXPECT_NE(table.out.find("Liebe Oma,"), std::string::npos);
    EXPECT_NE(table.out.find("unreadable"), std::string::npos);

    const test::CliResult jsonl = Run({"catalog", "--jsonl", "-r", Shelf()});
    std::vector<std::string> lines;
    for (std::size_t from = 0, nl; (nl = jsonl.out.find('\n', from)) != std::string::npos; from = nl + 1)
        lines.push_back(jsonl.out.substr(from, nl - from));
    // Six lines: OMA and NOTIZ of disk2, disk3, KOPIE of disk10, then OMA and NOTIZ of more/disk1.
    ASSERT_EQ(lines.size(), 6u) << jsonl.out;
    // Subfolders after the folder's images (a backslash is written \\ in JSON).
    EXPECT_NE(lines[4].find(test::TestingWindowsBuild() ? "more\\\\disk1.img" : "more/disk1.img"), std::string::npos);
    // Takes a fixed 28-character slice starting at the hash key, for comparison only.
    const auto hashOf = [](const std::string& line) { return line.substr(line.find("\"hash\": "), 28); };
    EXPECT_NE(lines[0].find("\"document\": \"OMA\", \"slot\": 0"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"first_line\": \"Liebe Oma,\", \"state\": \"whole\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[2].find("\"document\": null, \"slot\": null"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("\"state\": \"unreadable\", \"hash\": null"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("\"document\": \"KOPIE\""), std::string::npos) << lines[3];
    // The hash follows the content, not the name: OMA and KOPIE share their bytes, while NOTIZ
    // differs.
    EXPECT_EQ(hashOf(lines[0]), hashOf(lines[3]));  // OMA on disk2 and KOPIE on disk10
    EXPECT_NE(hashOf(lines[0]), hashOf(lines[1]));

    const test::CliResult json = Run({"catalog", "--json", Image("disk10.img")});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out.substr(0, 4), "[\n  ");
    // --json writes one indented array, opening with "[" on its own line and closing with "]".
    EXPECT_EQ(json.out.substr(json.out.size() - 4), "}\n]\n");

    const test::CliResult csv = Run({"catalog", "--csv", Image("disk2.img")});
    EXPECT_EQ(csv.status, 0) << csv.err;
    // CSV lines end in CRLF, and the header names every column in order.
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n') + 1),
              "image,document,slot,blocks,bytes,pages,lines,pitch,paper,state,hash,first_line\r\n");
    EXPECT_NE(csv.out.find(",whole,"), std::string::npos);
    EXPECT_NE(csv.out.find(",\"Liebe Oma,\"\r\n"), std::string::npos) << csv.out;  // quoted: it holds a comma

    // --json and --csv together is a usage error, with status 2.
    EXPECT_EQ(Run({"catalog", "--json", "--csv", Shelf()}).status, 2);
}

}  // namespace
}  // namespace wp1
