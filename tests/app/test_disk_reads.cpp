// The reads of one captured disk merged in its folder: the first merge moves
// the first read aside and takes its name, later merges replace only their
// own merge, and a merge that cannot be done changes no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "app/DiskReads.h"
#include "support/CliRun.h"
#include "support/DocumentBuilder.h"
#include "support/ImageBuilder.h"
#include "support/ScratchDir.h"
#include "support/StreamBuilder.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Two short documents: BRIEF in blocks 14-15, NOTIZ in 16-17.
Bytes Disk() {
    test::ImageBuilder img;
    for (const char16_t* name : {u"BRIEF", u"NOTIZ"})
        img.AddDocument(name, test::DocumentBuilder()
                                  .Stream(test::StreamBuilder().LineStart().Text(u"Zeile eins").End().Data())
                                  .Build());
    img.EndDirectory();
    return img.Build();
}

// The disk as a read that got one block wrong.
Bytes WrongIn(Bytes image, std::uint16_t block, unsigned seed) {
    std::mt19937 rng(seed);
    for (std::size_t i = 0; i < 256; ++i) image[(block - 1) * 256 + i] = static_cast<std::uint8_t>(rng());
    return image;
}

std::string Text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = Text(e.path());
    return files;
}

class DiskReadsTest : public ::testing::Test {
protected:
    void Put(const std::string& name, const Bytes& bytes) { test::WriteFile(dir / name, bytes); }
    void PutText(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }

    test::ScratchDir scratch{"disk_reads_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    const fs::path& dir = scratch.Path();
    const Bytes disk = Disk();
};

TEST_F(DiskReadsTest, FirstMergeMovesTheFirstReadAsideLaterOnesReplaceTheMerge) {
    const Bytes first = WrongIn(disk, 16, 1), second = WrongIn(disk, 17, 2), third = WrongIn(disk, 15, 3);
    // Both logs call every sector good.
    const std::string goodLog = "Reading from: drive:1:d=1:s=0:t=0-81\n  0.0: 199.999 ms in 52219 bytes\n";
    Put("001.img", first);
    PutText("001.log", goodLog);
    PutText("001.svg", "<svg/>");
    Put("001.r2.img", second);
    PutText("001.r2.log", goodLog);

    // Two reads, each wrong in another block: ties stay in doubt.
    const DiskReadsMerge two = MergeDiskReads({dir, u"001", 2, false});
    ASSERT_TRUE(two.ok) << two.error;
    EXPECT_TRUE(two.firstMoved);
    EXPECT_TRUE(two.anyDoubt);
    EXPECT_EQ(two.image, dir / "001.img");
    EXPECT_EQ(test::ReadFile(dir / "001.r1.img"), first);
    EXPECT_EQ(Text(dir / "001.r1.svg"), "<svg/>");
    EXPECT_TRUE(fs::exists(dir / "001.r1.log"));
    EXPECT_FALSE(fs::exists(dir / "001.log"));
    EXPECT_FALSE(fs::exists(dir / "001.svg"));
    ASSERT_FALSE(two.lines.empty());
    EXPECT_NE(two.lines[0].find("merged 2 reads into"), std::string::npos) << two.lines[0];
    EXPECT_EQ(two.lines.back(), "report: " + (dir / "001.merge.json").string());
    const std::string json = Text(dir / "001.merge.json");
    EXPECT_NE(json.find("001.r1.img\", \"log\": \"" + (dir / "001.r1.log").string()), std::string::npos) << json;
    EXPECT_NE(json.find("\"block\": 16, \"sector\": \"1.3\", \"decision\": \"doubt\""), std::string::npos) << json;

    // A third read outvotes each wrong block: the merge is the disk.
    Put("001.r3.img", third);
    const DiskReadsMerge three = MergeDiskReads({dir, u"001", 3, true});
    ASSERT_TRUE(three.ok) << three.error;
    EXPECT_FALSE(three.anyDoubt);
    EXPECT_EQ(test::ReadFile(dir / "001.img"), disk);
    EXPECT_NE(Text(dir / "001.merge.json").find("\"in_doubt\": 0"), std::string::npos);
    // The reads as they were read; nothing written half is left.
    EXPECT_EQ(test::ReadFile(dir / "001.r1.img"), first);
    EXPECT_EQ(test::ReadFile(dir / "001.r2.img"), second);
    EXPECT_EQ(test::ReadFile(dir / "001.r3.img"), third);
    for (const auto& [name, bytes] : Files(dir)) EXPECT_EQ(name.find(".part"), std::string::npos) << name;
}

TEST_F(DiskReadsTest, AMergeThatCannotBeDoneChangesNoFile) {
    struct Case {
        const char* name;
        const char* taken;      // a file put in the way, or none
        const char* missing;    // a read taken away, or none
        const char* inError;    // the file the error names
    };
    const Case cases[] = {
        {"first read's new name taken", "001.r1.img", nullptr, "001.r1.img"},
        {"first log's new name taken", "001.r1.log", nullptr, "001.r1.log"},
        {"report of another merge", "001.merge.json", nullptr, "001.merge.json"},
        {"a read gone", nullptr, "001.r2.img", "001.r2.img"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        Put("001.img", WrongIn(disk, 16, 1));
        PutText("001.log", "  0.0: 199.999 ms in 52219 bytes\n");
        Put("001.r2.img", WrongIn(disk, 17, 2));
        if (c.taken) PutText(c.taken, "someone else's");
        if (c.missing) fs::remove(dir / c.missing);
        const auto before = Files(dir);
        const DiskReadsMerge m = MergeDiskReads({dir, u"001", 2, false});
        EXPECT_FALSE(m.ok);
        EXPECT_FALSE(m.firstMoved);
        EXPECT_NE(m.error.find(c.inError), std::string::npos) << m.error;
        EXPECT_EQ(Files(dir), before);
    }
}

// "Read again" and wp1conv merge run the one merge: for the same reads and
// logs they tell the same decisions, in their lines and in their reports.
TEST_F(DiskReadsTest, TheCaptureAndTheCommandLineMergeAlike) {
    const auto log = [](const char* name) {
        return Text(fs::path(WP1_SOURCE_DIR) / "tests/data/reader-logs" / name);
    };
    Put("001.img", WrongIn(disk, 15, 1));
    PutText("001.log", log("2021-damaged.log"));
    Put("001.r2.img", WrongIn(disk, 17, 2));
    PutText("001.r2.log", log("current-damaged.log"));
    const test::CliResult cli = test::RunProgram(
        test::Wp1conv(), {"merge", (dir / "001.img").string(), (dir / "001.r2.img").string(), "-o",
                          (dir / "cli.img").string(), "--report", (dir / "cli.json").string()},
        dir);
    ASSERT_EQ(cli.status, 1) << cli.err;  // conflicting in both reads: blocks 14-24 in doubt

    const DiskReadsMerge m = MergeDiskReads({dir, u"001", 2, false});
    ASSERT_TRUE(m.ok) << m.error;
    std::vector<std::string> cliLines;
    std::istringstream in(cli.out);
    for (std::string line; std::getline(in, line);) cliLines.push_back(line);
    ASSERT_GE(m.lines.size(), cliLines.size() + 2);  // and where the first read went, and the report
    const auto counts = [](const std::string& line) { return line.substr(line.find(": ")); };
    EXPECT_EQ(counts(m.lines[0]), counts(cliLines[0]));
    EXPECT_EQ(std::vector<std::string>(m.lines.begin() + 1, m.lines.begin() + static_cast<std::ptrdiff_t>(cliLines.size())),
              std::vector<std::string>(cliLines.begin() + 1, cliLines.end()));
    EXPECT_EQ(test::ReadFile(dir / "001.img"), test::ReadFile(dir / "cli.img"));
    const auto blocks = [](const std::string& json) { return json.substr(json.find("\"blocks\": [")); };
    EXPECT_EQ(blocks(Text(dir / "001.merge.json")), blocks(Text(dir / "cli.json")));
}

}  // namespace
}  // namespace wp1
