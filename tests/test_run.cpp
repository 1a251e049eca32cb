// The folder run: file names for the system they land on, the same run into a
// zip and onto disk, two runs at once, a write that fails with its reason.
#include <gtest/gtest.h>

#include <map>

#include "base/FileName.h"
#include "base/Platform.h"
#include "base/wbasic.h"
#include "batch/Batch.h"
#include "batch/DiskSink.h"
#include "batch/ExportName.h"
#include "batch/OutputFile.h"
#include "batch/ZipSink.h"
#include "support/CliRun.h"
#include "support/DocumentBuilder.h"
#include "support/ImageBuilder.h"
#include "support/StreamBuilder.h"
#include "support/Unzip.h"
#include "test_export_support.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;
using test::DocumentBuilder;
using test::ImageBuilder;
using test::StreamBuilder;
using Bytes = std::vector<std::uint8_t>;
using Tree = std::map<std::string, std::string>;

// Builds a document of one paragraph (line start, text, paragraph end, end mark) with PadTo(256),
// ready to be added as one entry of a test image.
Bytes Doc(std::u16string_view text) {
    return DocumentBuilder().Stream(StreamBuilder().LineStart().Text(text).ParagraphEnd().End().Data()).PadTo(256).Build();
}

// Maps each regular file below root to its contents, keyed by its relative path with '/'
// separators, so two output trees compare with one EXPECT_EQ on any platform. Folders that hold no
// files do not appear.
Tree Read(const fs::path& root) {
    Tree tree;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) tree[fs::relative(e.path(), root).generic_string()] = test::ReadAll(e.path());
    return tree;
}

// Each case gives one input and its expected name under both rule sets. The Windows rules append
// "_" to exact device names before the extension (CON becomes CON_, con.txt becomes con_.txt) but
// not to COM10 or CONSOLE. They replace : | and " with "_", and append "_" after a trailing blank
// or dot. Both rule sets replace '/', the tab and ".." and turn the empty name into "_".
TEST(FileNames, EveryCharacterTheTargetTakesIsKept) {
    const NameRules linux{false, false, 255}, windows{true, true, 255};
    struct Case {
        std::u16string in;
        std::u16string onLinux, onWindows;
    };
    const Case cases[] = {
        {u"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC \u03AD\u03B3\u03B3\u03C1\u03B1\u03C6\u03BF",
         u"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC \u03AD\u03B3\u03B3\u03C1\u03B1\u03C6\u03BF",
         u"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC \u03AD\u03B3\u03B3\u03C1\u03B1\u03C6\u03BF"},
        {u"CON", u"CON", u"CON_"},
        {u"con.txt", u"con.txt", u"con_.txt"},
        {u"Nul", u"Nul", u"Nul_"},
        {u"LPT1", u"LPT1", u"LPT1_"},
        {u"COM9.rtf", u"COM9.rtf", u"COM9_.rtf"},
        {u"CON .txt", u"CON .txt", u"CON_ .txt"},
        {u"COM10", u"COM10", u"COM10"},
        {u"CONSOLE", u"CONSOLE", u"CONSOLE"},
        {u"A:B", u"A:B", u"A_B"},
        {u"A|B", u"A|B", u"A_B"},
        {u"A\"B", u"A\"B", u"A_B"},
        {u"Disk ", u"Disk ", u"Disk _"},
        {u"Disk.", u"Disk.", u"Disk._"},
        {u"a/b", u"a_b", u"a_b"},
        {u"tab\there", u"tab_here", u"tab_here"},
        {u"..", u"__", u"__"},
        {u"", u"_", u"_"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileNameFor(c.in, linux), c.onLinux) << U16ToUtf8(c.in);
        EXPECT_EQ(FileNameFor(c.in, windows), c.onWindows) << U16ToUtf8(c.in);
    }
    // Long names are cut to what the system measures, leaving room asked for.
    const std::u16string greek(200, u'\u03B1');
    // 200 alphas take 400 bytes in UTF-8, above 255 − 16 = 239, so Linux must cut them. As 200
    // UTF-16 units they stay under 239, so Windows keeps the name whole.
    EXPECT_LE(U16ToUtf8(FileNameFor(greek, linux, 16)).size(), 255u - 16u);
    EXPECT_EQ(FileNameFor(greek, windows, 16), greek);
    // Image names ending in a blank or a dot get folders of their own.
    EXPECT_NE(OutputFolder("d/Disk .img", windows), OutputFolder("d/Disk.img", windows));
    EXPECT_NE(OutputFolder("d/Disk..img", windows), OutputFolder("d/Disk.img", windows));
    EXPECT_NE(OutputFolder("d/Disk..img", windows), OutputFolder("d/Disk .img", windows));
}

TEST(FileNames, NamesThatDifferInCaseMeetWhereCaseIsIgnored) {
    const NameRules sensitive{false, false, 255}, ignoring{false, true, 255};
    // Only the case-ignoring key folds case, including letters outside ASCII such as Ä/ä and the
    // Greek Α/α, Β/β.
    EXPECT_NE(NameKey(u"brief.rtf", sensitive), NameKey(u"BRIEF.rtf", sensitive));
    EXPECT_EQ(NameKey(u"brief.rtf", ignoring), NameKey(u"BRIEF.rtf", ignoring));
    EXPECT_EQ(NameKey(u"\u00C4rger \u0391\u0392", ignoring), NameKey(u"\u00E4RGER \u03B1\u03B2", ignoring));
    NamesTaken taken(ignoring);
    taken.Take(u"brief.rtf");
    // With brief.rtf taken, BRIEF meets it under the case-ignoring key, so the first free number
    // is 1. This matches the BRIEF.1 names that the runs below write.
    EXPECT_EQ(taken.FreeNumber(u"BRIEF", {u".rtf", u".txt"}), 1u);
}

// Fixture for the folder runs: each test gets its own temporary root and a default observer that
// it hands to every run.
class Run : public ::testing::Test {
protected:
    // Writes an image holding the given documents in order, with the directory closed, to
    // in/<name> below the temporary root. Parent folders are created as needed, and the image's
    // path is returned.
    fs::path Image(const std::string& name, const std::vector<std::pair<std::u16string, Bytes>>& docs) {
        ImageBuilder img;
        for (const auto& [n, b] : docs) img.AddDocument(n, b);
        img.EndDirectory();
        const fs::path file = dir.Path() / "in" / name;
        fs::create_directories(file.parent_path());
        test::WriteFile(file, img.Build());
        return file;
    }
    test::TempDir dir;
    BatchObserver quiet;
};

// What the browser edition downloads is the folder run into a zip: the same
// names, numbers and bytes as on disk, for the samples and for an image given
// twice.
TEST_F(Run, TheZipHoldsWhatTheDiskRunWrites) {
    BatchOptions options;
    options.writers = AllTypesWriters();
    options.anyImage = true;
    std::vector<RunInput> onDisk, inZip;
    // Disk inputs carry a path and an absolute output folder. Zip inputs carry the file name, the
    // bytes read into memory and the folder relative to the archive root. A .wp1 goes to the root,
    // and an image goes to the folder OutputFolder derives under the portable rules.
    for (const char* sample : {"deutsch.img", "english.img", "damaged.img", "cutoff.img", "einladung.wp1", "deutsch.img"}) {
        const fs::path file = fs::path(WP1_SOURCE_DIR) / "samples" / sample;
        const bool document = HasExtension(file, ".wp1");
        const fs::path folder = document ? fs::path() : OutputFolder(file.filename(), PortableNameRules());
        onDisk.push_back({file, document ? dir.Path() / "disk" : dir.Path() / "disk" / folder, document, false, std::nullopt, {}});
        inZip.push_back({file.filename(), folder, document, false, test::ReadFile(file), {}});
    }
    DiskSink disk;
    ZipSink zip;
    RunInputs(onDisk, options, quiet, disk, false);
    RunInputs(inZip, options, quiet, zip, false);
    Tree unzipped;
    // Both sides map a relative path to its bytes. The comparison therefore covers names,
    // numbering and contents, and catches any file that only one side writes.
    for (const auto& e : UnzipBytes(zip.Archive())) unzipped[e.name] = e.data;
    const Tree written = Read(dir.Path() / "disk");
    EXPECT_EQ(unzipped, written);
    EXPECT_TRUE(written.contains("deutsch/BRIEF.1.rtf")) << "the image given twice joins its folder numbered";
}

// The browser runs a zip in two parts at once: the cut never parts two
// inputs of one folder, and the parts' files, one after the other, are the
// whole run's archive, byte for byte.
TEST(RunCuts, KeepEachFolderInOnePartNearEqualShares) {
    // Each entry is an image of `size` zero bytes in the given folder. RunCuts sees only folders
    // and sizes.
    const auto inputs = [](std::vector<std::pair<const char*, std::size_t>> list) {
        std::vector<RunInput> out;
        for (const auto& [folder, size] : list) out.push_back({"x.img", folder, false, false, Bytes(size), {}});
        return out;
    };
    struct Case {
        std::vector<std::pair<const char*, std::size_t>> inputs;
        std::size_t parts;
        std::vector<std::size_t> cuts;
    };
    // A cut is the index where the next part starts. For four 1000-byte inputs in two parts, the
    // cut at 2 gives 2000 and 2000. For 3000,1000,1000,1000 the cut at 1 gives 3000 and 3000. In
    // a,b,a,d, cuts at 1 and 2 would part the two a inputs, so only 3 is left.
    const Case cases[] = {
        {{{"a", 1000}, {"b", 1000}, {"c", 1000}, {"d", 1000}}, 2, {2}},
        {{{"a", 3000}, {"b", 1000}, {"c", 1000}, {"d", 1000}}, 2, {1}},
        {{{"a", 1000}, {"b", 1000}, {"b", 1000}, {"d", 1000}}, 2, {1}},    // not between the two b
        {{{"a", 1000}, {"b", 1000}, {"a", 1000}, {"d", 1000}}, 2, {3}},    // a comes again
        {{{"a", 1000}, {"b", 1000}, {"c", 1000}, {"a", 1000}}, 2, {}},     // nowhere to cut
        {{{"a", 10}, {"b", 10}, {"c", 10}, {"d", 10}}, 2, {2}},            // an image counts a block at least
        {{{"a", 1000}, {"b", 1000}, {"c", 1000}}, 3, {1, 2}},
        {{{"a", 1000}, {"b", 1000}}, 1, {}},
        {{}, 2, {}},
    };
    // An empty result means the run stays in one piece.
    for (const Case& c : cases) EXPECT_EQ(RunCuts(inputs(c.inputs), c.parts), c.cuts) << c.inputs.size() << " inputs";
}

TEST_F(Run, ThePartsOfACutRunMakeTheWholeRunsZip) {
    BatchOptions options;
    options.writers = AllTypesWriters();
    std::vector<RunInput> inputs;
    for (const char* sample : {"cutoff.img", "damaged.img", "deutsch.img", "deutsch.img", "einladung.wp1", "english.img"}) {
        const fs::path file = fs::path(WP1_SOURCE_DIR) / "samples" / sample;
        const bool document = HasExtension(file, ".wp1");
        const fs::path folder = document ? fs::path() : OutputFolder(file.filename(), PortableNameRules());
        inputs.push_back({file.filename(), folder, document, false, test::ReadFile(file), {}});
    }
    ZipSink whole;
    RunInputs(inputs, options, quiet, whole, false);
    const std::vector<std::size_t> cuts = RunCuts(inputs, 2);
    // The six inputs split into two parts must give exactly one cut. The two deutsch.img inputs
    // sit at indices 2 and 3, so a cut at 3 would put them into different parts.
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_NE(cuts[0], 3u) << "the two deutsch.img write one folder";
    ZipSink first, second;
    RunInputs({inputs.begin(), inputs.begin() + static_cast<std::ptrdiff_t>(cuts[0])}, options, quiet, first, false);
    RunInputs({inputs.begin() + static_cast<std::ptrdiff_t>(cuts[0]), inputs.end()}, options, quiet, second, false);
    // The entries of the parts, appended in order and rebuilt with ZipBytes, must equal the whole
    // run's archive byte for byte.
    std::vector<ZipEntry> joined = first.TakeEntries();
    for (ZipEntry& e : second.TakeEntries()) joined.push_back(std::move(e));
    EXPECT_EQ(ZipBytes(joined), whole.Archive());
    // The images held by the caller (as the browser holds them) instead of
    // their bytes: the same cuts, the same zip.
    std::vector<DiskImage> images;
    // Reserving room for every input keeps emplace_back from reallocating. A reallocation would
    // leave the pointers already stored in in.image dangling.
    images.reserve(inputs.size());
    std::vector<RunInput> held = inputs;
    for (RunInput& in : held) {
        if (in.document) continue;
        // The image is built from the bytes, and the bytes are then dropped. RunCuts and RunInputs
        // must therefore measure and read each image through the pointer alone.
        in.image = &images.emplace_back(*in.bytes);
        in.bytes.reset();
    }
    EXPECT_EQ(RunCuts(held, 2), cuts);
    ZipSink fromHeld;
    RunInputs(held, options, quiet, fromHeld, false);
    EXPECT_EQ(fromHeld.Archive(), whole.Archive());
}

TEST_F(Run, NamesThatDifferOnlyInCaseAreNumberedWhereTheTargetIgnoresCase) {
    BatchOptions options;
    options.writers = {FindWriter("txt")};
    // In the zip, the portable rules ignore case and reserve device names: BRIEF is numbered after
    // brief, and CON becomes CON_.
    const fs::path image = Image("names.img", {{u"brief", Doc(u"klein")}, {u"BRIEF", Doc(u"gross")}, {u"CON", Doc(u"con")}});
    ZipSink zip;
    RunInputs({{image.filename(), "names", false, false, test::ReadFile(image), {}}}, options, quiet, zip, false);
    std::vector<std::string> names;
    for (const auto& e : UnzipBytes(zip.Archive())) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"names/brief.txt", "names/BRIEF.1.txt", "names/CON_.txt"}));
    // On disk the folder's own file system decides.
    const ImageResult r = ConvertImageFile(image, dir.Path() / "names", options, quiet);
    std::vector<std::string> written;
    for (const auto& d : r.documents)
        for (const auto& f : d.written) written.push_back(f.filename().string());
    const bool ignoresCase = FolderIgnoresCase(dir.Path());
    EXPECT_EQ(written, (std::vector<std::string>{"brief.txt", ignoresCase ? "BRIEF.1.txt" : "BRIEF.txt",
                                                 SystemNameRules().windows ? "CON_.txt" : "CON.txt"}));
    for (const auto& f : written) EXPECT_TRUE(fs::exists(dir.Path() / "names" / f)) << f;
}

// Images whose names differ only in case share one folder in a zip, which a
// system that ignores case unpacks without one file over another.
TEST_F(Run, ImagesWhoseFoldersDifferOnlyInCaseShareOneFolderInAZip) {
    BatchOptions options;
    options.writers = {FindWriter("txt")};
    const fs::path image = Image("names.img", {{u"brief", Doc(u"klein")}, {u"BRIEF", Doc(u"gross")}});
    std::vector<RunInput> inputs;
    for (const char* name : {"Names.img", "names.img", "other.img"})
        inputs.push_back({name, OutputFolder(name, PortableNameRules()), false, false, test::ReadFile(image), {}});
    // Under the portable rules, "names" meets "Names", so the second image's folder becomes the
    // first's. Its documents then continue the numbering: brief.2 and BRIEF.3 follow brief and
    // BRIEF.1.
    JoinFoldersThatMeet(inputs, PortableNameRules());
    ZipSink zip;
    RunInputs(inputs, options, quiet, zip, false);
    std::vector<std::string> names;
    for (const auto& e : UnzipBytes(zip.Archive())) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Names/brief.txt", "Names/BRIEF.1.txt", "Names/brief.2.txt",
                                               "Names/BRIEF.3.txt", "other/brief.txt", "other/BRIEF.1.txt"}));
    // Where case tells names apart, the folders stay apart.
    NameRules caseTells = PortableNameRules();
    // With case telling names apart, "A" and "a" stay two folders, and the second input keeps "a".
    caseTells.caseInsensitive = false;
    inputs = {{"A.img", "A", false, false, {}, {}}, {"a.img", "a", false, false, {}, {}}};
    JoinFoldersThatMeet(inputs, caseTells);
    EXPECT_EQ(inputs[1].folder, fs::path("a"));
}

TEST_F(Run, AnOutputFolderHeldByAnotherRunIsSkippedWithAMessage) {
    BatchOptions options;
    options.writers = {FindWriter("txt")};
    const fs::path image = Image("disk.img", {{u"A", Doc(u"a")}});
    {
        // Another process's run holds the folder: its lock file beside it.
        const auto held = platform::TryLockFile(dir.Path() / ".disk.wp1-lock");
        ASSERT_TRUE(held);
        const ImageResult r = ConvertImageFile(image, dir.Path() / "disk", options, quiet);
        EXPECT_TRUE(r.skipped);
        EXPECT_NE(r.skipReason.find(u"another run"), std::u16string::npos);
        // The skipped run creates no output folder at all.
        EXPECT_FALSE(fs::exists(dir.Path() / "disk"));
    }
    const ImageResult r = ConvertImageFile(image, dir.Path() / "disk", options, quiet);
    // Once the lock is free, the same call converts the one document and removes its own lock
    // file.
    EXPECT_EQ(r.FilesWritten(), 1u);
    EXPECT_FALSE(fs::exists(dir.Path() / ".disk.wp1-lock")) << "the lock file goes with the run";
}

TEST_F(Run, TwoConvertRunsOfOneFolderLeaveTheFilesOneRunLeaves) {
    // Forty images of two documents each give the two concurrent runs enough work to overlap.
    if (test::TestingWindowsBuild()) GTEST_SKIP() << "started through the POSIX shell";
    for (int i = 0; i < 40; ++i)
        Image("d" + std::to_string(i) + ".img", {{u"A", Doc(U16("a" + std::to_string(i)))}, {u"B", Doc(u"b")}});
    // The copy is made before any conversion, so "alone" holds only the inputs. Its single run is
    // the reference that the shared "in" tree must match.
    fs::copy(dir.Path() / "in", dir.Path() / "alone", fs::copy_options::recursive);
    const std::string program = test::ShellQuote(test::Wp1conv().string());
    const auto quoted = [](const fs::path& p) { return test::ShellQuote(p.string()); };
    ASSERT_EQ(std::system((program + " convert -q -t all " + quoted(dir.Path() / "alone") + " >/dev/null 2>&1").c_str()), 0);
    // Both runs go in the background of one sh and `wait` joins them. Their output goes to o1 and
    // o2 outside "in", so it takes no part in the comparison and is printed only on failure.
    const std::string both = program + " convert -t all " + quoted(dir.Path() / "in") + " >" + quoted(dir.Path() / "o1") +
                             " 2>&1 & " + program + " convert -t all " + quoted(dir.Path() / "in") + " >" +
                             quoted(dir.Path() / "o2") + " 2>&1 & wait";
    ASSERT_EQ(std::system(("sh -c " + test::ShellQuote(both)).c_str()), 0);
    EXPECT_EQ(Read(dir.Path() / "in"), Read(dir.Path() / "alone"))
        << test::ReadAll(dir.Path() / "o1") << test::ReadAll(dir.Path() / "o2");
}

TEST_F(Run, TheSameFileGivenTwiceIsConvertedOnce) {
    const fs::path image = Image("a.img", {{u"BRIEF", Doc(u"a")}});
    // The third path reaches the same file through ".", so the program must compare files rather
    // than how they are spelled.
    const test::CliResult r = test::RunProgram(
        test::Wp1conv(), {"convert", image.string(), image.string(), (image.parent_path() / "." / "a.img").string()},
        dir.Path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read(dir.Path() / "in" / "a").size(), 2u) << r.out;
    EXPECT_NE(r.out.find("given more than once; converted once"), std::string::npos) << r.out;
}

TEST_F(Run, AFailedWriteNamesTheFileAndTheSystemsReason) {
    if (test::TestingWindowsBuild()) GTEST_SKIP() << "a file size limit is a POSIX shell's";
    const fs::path image = fs::path(WP1_SOURCE_DIR) / "samples" / "deutsch.img";
    // A file size limit of 4 KiB makes the first bigger file fail as a full
    // disk would, with the system's own reason.
    const std::string command = "trap '' XFSZ; ulimit -f 8; exec " + test::ShellQuote(test::Wp1conv().string()) +
                                " convert -t odt -o " + test::ShellQuote((dir.Path() / "out").string()) + " " +
                                test::ShellQuote(image.string()) + " 2>" + test::ShellQuote((dir.Path() / "err").string());
    const int status = std::system(("sh -c " + test::ShellQuote(command)).c_str());
    EXPECT_NE(status, 0);
    const std::string err = test::ReadAll(dir.Path() / "err");
    // The message must give the folder's path and then the failing file with the system's reason.
    EXPECT_NE(err.find((dir.Path() / "out" / "deutsch").string() + "/"), std::string::npos) << err;
    EXPECT_NE(err.find("BRIEF.odt: File too large"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir.Path() / "out" / "deutsch")) << "the image's folder appears whole or not at all";
}

}  // namespace
}  // namespace wp1
