// wp1conv convert run as a process: inputs of each kind, exit statuses, output
// folders, no overwriting, encodings, and the same files as the core batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "batch/Batch.h"
#include "support/CliRun.h"
#include "support/DocumentBuilder.h"
#include "support/ImageBuilder.h"
#include "support/StreamBuilder.h"
#include "test_export_support.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;
using test::DocumentBuilder;
using test::ImageBuilder;
using test::StreamBuilder;

using test::CliResult;

// Builds a one-page document whose text is the given string followed by a soft-broken
// "Silben-"/"trennung ä"; the txt-float check at 107 expects this to come out as "Brief
// Silbentrennung ä" on one line.
std::vector<std::uint8_t> Doc(std::u16string_view text) {
    return DocumentBuilder()
        .Page(3, 3, 2, 2, 50)
        .HeaderLine({}, StreamBuilder().Text(u"Seite %1 von").Data())
        .Columns(10, 70, 24)
        .Stream(StreamBuilder().LineStart().Text(text).SoftBreak().Text(u"Silben-").SoftBreak().Text(u"trennung \u00E4")
                    .ParagraphEnd().End().Data())
        .PadTo(256)
        .Build();
}

class CliConvert : public ::testing::Test {
protected:
    // Every run is the convert command, executed with the temporary folder as its working
    // directory.
    CliResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), "convert");
        return test::RunProgram(test::Wp1conv(), args, dir.Path());
    }

    // Each document gets its own name as its text, so every output file differs from the others
    // and mix-ups show up in comparisons.
    fs::path Image(const std::string& name, std::initializer_list<std::u16string_view> docs) {
        ImageBuilder img;
        for (const auto d : docs) img.AddDocument(d, Doc(d));
        img.EndDirectory();
        const fs::path file = dir.Path() / name;
        test::WriteFile(file, img.Build());
        return file;
    }

    // Relative paths with forward slashes, sorted, so two folders compare equal regardless of
    // iteration order or platform; a folder that does not exist makes the iterator throw.
    static std::vector<std::string> Files(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file()) names.push_back(fs::relative(e.path(), folder).generic_string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempDir dir;
};

// The output folder is the image's name without its extension, created beside the image, and the
// default types are rtf and txt.
TEST_F(CliConvert, ImageDefaultTypesBesideItAndNumberedOnTheSecondRun) {
    const fs::path image = Image("disk.img", {u"BRIEF", u"NOTIZ"});
    const CliResult r = Run({image.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Files(dir.Path() / "disk"), (std::vector<std::string>{"BRIEF.rtf", "BRIEF.txt", "NOTIZ.rtf", "NOTIZ.txt"}));
    EXPECT_NE(r.out.find("2 documents converted, 4 files written"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");  // not a terminal: no progress
    const std::string first = test::ReadAll(dir.Path() / "disk" / "BRIEF.txt");
    // A second run must not overwrite: it adds BRIEF.1.txt with the same bytes and leaves
    // BRIEF.txt untouched.
    EXPECT_EQ(Run({image.string()}).status, 0);
    EXPECT_EQ(test::ReadAll(dir.Path() / "disk" / "BRIEF.1.txt"), first);
    EXPECT_EQ(test::ReadAll(dir.Path() / "disk" / "BRIEF.txt"), first);
}

TEST_F(CliConvert, WritesExactlyWhatTheCoreBatchWrites) {
    const fs::path image = Image("disk.img", {u"BRIEF", u"NOTIZ"});
    ASSERT_EQ(Run({"--to", "all", "--out", (dir.Path() / "cli").string(), image.string()}).status, 0);

    BatchOptions options;
    options.writers = AllTypesWriters();
    BatchObserver quiet;
    // The core writes into core/disk so that names relative to "core" line up with those the CLI
    // puts under cli/disk.
    ConvertImageFile(image, dir.Path() / "core" / "disk", options, quiet);

    const auto files = Files(dir.Path() / "cli");
    EXPECT_EQ(files.size(), 8u);  // four types of two documents, nothing else
    EXPECT_EQ(files, Files(dir.Path() / "core"));
    for (const auto& f : files) EXPECT_EQ(test::ReadAll(dir.Path() / "cli" / f), test::ReadAll(dir.Path() / "core" / f)) << f;
}

// Three kinds of input in one run: a folder of images (one with an upper-case extension), a
// missing path and a single document file.
TEST_F(CliConvert, FolderDocumentAndAMissingInputWhichFailsAlone) {
    fs::create_directory(dir.Path() / "disks");
    ImageBuilder img;
    img.AddDocument(u"A", Doc(u"A"));
    test::WriteFile(dir.Path() / "disks" / "one.img", img.Build());
    test::WriteFile(dir.Path() / "disks" / "TWO.IMG", img.Build());
    test::WriteFile(dir.Path() / "LETTER.wp1", Doc(u"Brief"));
    const CliResult r = Run({"--to", "txt-float", "--encoding", "utf-8", (dir.Path() / "disks").string(),
                             (dir.Path() / "missing.img").string(), (dir.Path() / "LETTER.wp1").string()});
    // The missing input makes the exit status 1, but the other inputs are still converted and
    // counted: two images with one document each, plus LETTER.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("missing.img: No such file or directory"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("one.img: 1 document converted into"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("3 documents converted, 3 files written, 1 input with problems"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(dir.Path() / "disks" / "TWO" / "A.F.txt"));
    // The --encoding utf-8 option turns ä into two bytes, lines end in CRLF, and the soft-broken
    // word is joined.
    EXPECT_EQ(test::ReadAll(dir.Path() / "LETTER.F.txt"), "Seite %1 von\r\nBrief Silbentrennung \xC3\xA4\r\n\r\n");

    // A second run over the same folder reports the images as skipped and converts nothing; both
    // earlier outputs stay equal.
    const CliResult again = Run({"--to", "txt", (dir.Path() / "disks").string()});
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("skipped"), std::string::npos);
    EXPECT_NE(again.out.find("0 documents converted, 0 files written"), std::string::npos) << again.out;
    EXPECT_EQ(test::ReadAll(dir.Path() / "disks" / "one" / "A.F.txt"), test::ReadAll(dir.Path() / "disks" / "TWO" / "A.F.txt"));
}

TEST_F(CliConvert, UsageErrors) {
    const fs::path image = Image("disk.img", {u"A"});
    // Cases: no input, an unknown type, --to with no value, an unknown encoding, an unknown option
    // and a type list with no names.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"--to", "doc", image.string()}, {"--to"}, {"--encoding", "latin9", image.string()},
             {"--bogus", image.string()}, {"--to", ",", image.string()}}) {
        const CliResult r = Run(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
    // No usage error may create an output folder.
    EXPECT_FALSE(fs::exists(dir.Path() / "disk"));
}

TEST_F(CliConvert, AnOutputFolderThatIsAFileIsRefusedUpFront) {
    const fs::path image = Image("disk.img", {u"A"});
    test::WriteAll(dir.Path() / "blocked", "a file");
    // The same image is given twice, but the refusal comes before any conversion, so the reason
    // appears only once.
    const CliResult r = Run({"--out", (dir.Path() / "blocked").string(), image.string(), image.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;  // the reason and the usage, once
    EXPECT_NE(r.err.find((dir.Path() / "blocked").string()), std::string::npos) << r.err;
}

}  // namespace
}  // namespace wp1
