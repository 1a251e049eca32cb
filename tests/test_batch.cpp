// The core batch: what a document's files hold depends on that document alone
// (any order, any subset of images), an image's folder appears whole or not at
// all, the files of a document share one number, images run in natural order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "base/wbasic.h"
#include "batch/Batch.h"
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
using Bytes = std::vector<std::uint8_t>;
using Tree = std::map<std::string, std::string>;  // relative path -> bytes

// Documents that leave state behind in a shared converter: keyboard III
// (Greek), an open stop-code italic, a header line, a short header record.
Bytes Greek() {
    // The header line, keyboard III and the open stop code all precede the body text, so a
    // converter that kept any of them would change the next document's output.
    return DocumentBuilder()
        .Page(3, 3, 2, 2, 50)
        .HeaderLine({}, StreamBuilder().Text(u"Ein Name").Data())
        .Columns(10, 70, 16)
        .Stream(StreamBuilder().LineStart().Keyboard(3).Text(u"abc").Stop().Text(u"kursiv").ParagraphEnd().End().Data())
        .PadTo(256)
        .Build();
}

// The soft break ends the first line, so the .txt output starts with the given text and a line
// end, which the shared number test relies on.
Bytes Plain(std::u16string_view text) {
    return DocumentBuilder()
        .Page(3, 3, 2, 2, 50)
        .Columns(10, 70, 24)
        .Stream(StreamBuilder().LineStart().Text(text).SoftBreak().Text(u"zweite Zeile").ParagraphEnd().End().Data())
        .PadTo(256)
        .Build();
}

// Paths are made relative to root with forward slashes, so trees from different output folders
// compare equal. A missing root gives an empty map, which lets a test check that no folder was
// written.
Tree Read(const fs::path& root) {
    Tree tree;
    if (!fs::exists(root)) return tree;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) tree[fs::relative(e.path(), root).generic_string()] = test::ReadAll(e.path());
    return tree;
}

// Each test gets a fresh temporary folder. With every writer enabled, each document yields four
// files: three documents give 12, two give 8 and ten give 40.
class CoreBatch : public ::testing::Test {
protected:
    CoreBatch() { options.writers = AllTypesWriters(); }

    // Documents go into the directory in the order given. A nonzero truncateTo writes only that
    // many bytes of the image; zero writes the whole image.
    fs::path Image(const fs::path& folder, const std::string& name, const std::vector<std::pair<std::u16string, Bytes>>& docs,
                   std::size_t truncateTo = 0) {
        ImageBuilder img;
        for (const auto& [docName, bytes] : docs) img.AddDocument(docName, bytes);
        img.EndDirectory();
        fs::create_directories(folder);
        const fs::path file = folder / name;
        test::WriteFile(file, truncateTo ? img.BuildTruncated(truncateTo) : img.Build());
        return file;
    }

    test::TempDir dir;
    BatchOptions options;
    BatchObserver quiet;
};

TEST_F(CoreBatch, EveryDocumentsFilesAreTheSameInAnyOrderAndSubset) {
    const fs::path in = dir.Path() / "in";
    std::vector<fs::path> images;
    // Copies the sample images from the source tree so the runs never write next to the originals.
    for (const char* sample : {"deutsch.img", "english.img", "damaged.img"}) {
        fs::create_directories(in);
        fs::copy_file(fs::path(WP1_SOURCE_DIR) / "samples" / sample, in / sample);
        images.push_back(in / sample);
    }
    images.push_back(Image(in, "greek.img", {{u"WAS?", Greek()}, {u"A", Plain(u"eins")}}));
    images.push_back(Image(in, "plain.img", {{u"FIRST", Plain(u"erstes")}, {u"SECOND", Plain(u"zweites")}}));
    // Cut inside the second document's header: a short header record.
    images.push_back(Image(in, "cut.img", {{u"B", Plain(u"b")}, {u"FIRST", Greek()}}, 14 * 256 + 100));

    // Each run writes to its own output folder, so the trees of different orders can be compared
    // key by key.
    const auto runAll = [&](const std::vector<fs::path>& order, const std::string& name) {
        const fs::path out = dir.Path() / name;
        for (const fs::path& image : order) ConvertImageFile(image, OutputFolderFor(image, out), options, quiet);
        return Read(out);
    };
    const Tree together = runAll(images, "together");
    std::vector<fs::path> reversed(images.rbegin(), images.rend());
    EXPECT_EQ(runAll(reversed, "reversed"), together);
    Tree alone;
    // Converting each image alone into its own folder and merging the trees works because every
    // image's files lie under that image's folder, so no keys collide.
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Tree one = runAll({images[i]}, "alone" + std::to_string(i));
        alone.insert(one.begin(), one.end());
    }
    EXPECT_EQ(alone, together);
    // The plain document after the Greek one carries none of its header line.
    EXPECT_EQ(together.at("greek/A.txt").find("Ein Name"), std::string::npos);
    EXPECT_NE(together.at("greek/WAS_.txt").find("Ein Name"), std::string::npos);
}

TEST_F(CoreBatch, ImagesRunInNaturalOrder) {
    // An empty file is enough, since only the listing is tested here. notes.txt is left out
    // because it is not an .img file, and D1.IMG is kept, so the extension is matched without
    // regard to case.
    for (const char* name : {"d10.img", "d2.img", "D1.IMG", "d1a.img", "notes.txt"}) test::WriteAll(dir.Path() / name, "");
    std::vector<std::string> names;
    for (const auto& p : ImagesInFolder(dir.Path())) names.push_back(p.filename().string());
    // d2 comes before d10, so digit runs compare by value, and D1.IMG sorts among the lower-case
    // names.
    EXPECT_EQ(names, (std::vector<std::string>{"D1.IMG", "d1a.img", "d2.img", "d10.img"}));
}

TEST_F(CoreBatch, AnImageFolderAppearsWholeOrNotAtAll) {
    const fs::path image = Image(dir.Path(), "disk.img", {{u"A", Plain(u"a")}, {u"B", Plain(u"b")}, {u"C", Plain(u"c")}});

    // Cancelled after the first document: no folder, no staging folder.
    struct CancelAfterOne final : BatchObserver {
        int done = 0;
        void DocumentDone(const BatchProgress&, const DocumentResult&) override { ++done; }
        bool Cancelled() override { return done >= 1; }
    } cancel;
    const ImageResult cancelled = ConvertImageFile(image, dir.Path() / "disk", options, cancel);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.FilesWritten(), 0u);
    // Read counts only regular files, so a count of one means the image is the only file left; the
    // loop below also rules out any leftover folder.
    EXPECT_EQ(Read(dir.Path()).size(), 1u) << "only the image itself";
    for (const auto& e : fs::directory_iterator(dir.Path())) EXPECT_FALSE(e.is_directory()) << e.path();

    // The staging folder goes away: the image fails, naming the file where it
    // was to end up and the system's reason.
    const fs::path staging = dir.Path() / (".disk.wp1-partial-" + std::to_string(::getpid()));
    const ImageResult blocked = [&] {
        struct BlockStaging final : BatchObserver {
            fs::path staging;
            void DocumentDone(const BatchProgress& p, const DocumentResult&) override {
                // After the first document the staging folder is replaced by a file.
                if (p.document == 1) {
                    fs::remove_all(staging);
                    test::WriteAll(staging, "in the way");
                }
            }
        } observer;
        observer.staging = staging;
        return ConvertImageFile(image, dir.Path() / "disk", options, observer);
    }();
    EXPECT_EQ(blocked.WorstGrade(), Grade::Failed);
    EXPECT_EQ(blocked.FilesWritten(), 0u);
    EXPECT_FALSE(fs::exists(dir.Path() / "disk"));
    bool named = false;
    for (const auto& m : blocked.outcome.messages)
        named = named || U16ToUtf8(m) == (dir.Path() / "disk" / "A.rtf").string() + ": Not a directory";
    EXPECT_TRUE(named);
    // Removes the blocking file so that the whole run below starts from a clean folder.
    fs::remove(staging);

    // A whole run: the folder with all twelve files.
    const ImageResult whole = ConvertImageFile(image, dir.Path() / "disk", options, quiet);
    EXPECT_EQ(whole.WorstGrade(), Grade::Whole);
    EXPECT_EQ(Read(dir.Path() / "disk").size(), 12u);
    // Paths recorded in the result are final paths in the image's folder, not paths in the staging
    // folder.
    EXPECT_EQ(whole.documents[0].written[0], dir.Path() / "disk" / "A.rtf");
}

TEST_F(CoreBatch, TheFilesOfADocumentShareOneFreeNumber) {
    // Only two writers are enabled, so each document owns one .rtf and one .txt.
    options.writers = {FindWriter("rtf"), FindWriter("txt")};
    // Two documents share the name BRIEF. The first takes the bare name and the second takes
    // number 1.
    const fs::path image = Image(dir.Path(), "disk.img", {{u"BRIEF", Plain(u"a")}, {u"BRIEF", Plain(u"b")}});
    ConvertImageFile(image, dir.Path() / "disk", options, quiet);
    EXPECT_EQ(test::ReadAll(dir.Path() / "disk" / "BRIEF.1.txt").find("b\r\n"), 0u);
    // This leaves BRIEF.1.rtf in place, so number 1 is only half free.
    fs::remove(dir.Path() / "disk" / "BRIEF.1.txt");
    // Into the existing folder: BRIEF.rtf and BRIEF.1.rtf are taken, so both
    // documents move on to numbers where neither of their files exists.
    const ImageResult again = ConvertImageFile(image, dir.Path() / "disk", options, quiet);
    EXPECT_EQ(again.WorstGrade(), Grade::Whole);
    const Tree t = Read(dir.Path() / "disk");
    std::vector<std::string> names;
    for (const auto& [name, bytes] : t) names.push_back(name);
    // Traced: BRIEF.rtf and BRIEF.txt exist, and BRIEF.1 still has its .rtf, so the first document
    // takes 2 and the second takes 3. The map sorts BRIEF.1.rtf before BRIEF.rtf because '1' comes
    // before 'r'.
    EXPECT_EQ(names, (std::vector<std::string>{"BRIEF.1.rtf", "BRIEF.2.rtf", "BRIEF.2.txt", "BRIEF.3.rtf", "BRIEF.3.txt",
                                               "BRIEF.rtf", "BRIEF.txt"}));
}

TEST_F(CoreBatch, AFolderRunSkipsConvertedImagesAndCleansAKilledRunsStaging) {
    const fs::path in = dir.Path() / "in";
    Image(in, "a.img", {{u"A", Plain(u"a")}});
    Image(in, "b.img", {{u"B", Plain(u"b")}});
    // An existing output folder marks b.img as already converted.
    fs::create_directories(in / "b");
    // A staging folder left by a run that was killed (no such process).
    const fs::path stale = in / ".a.wp1-partial-999999999";
    fs::create_directories(stale);
    test::WriteAll(stale / "A.rtf", "half");
    // With no target folder, each image's output folder lands next to the image, here in/a.
    const FolderResult r = ConvertFolder(in, std::nullopt, options, quiet);
    ASSERT_EQ(r.images.size(), 2u);
    EXPECT_FALSE(r.images[0].skipped);
    EXPECT_TRUE(r.images[1].skipped);
    EXPECT_FALSE(fs::exists(stale));
    // The stale staging folder is removed, and a.img is fully converted into its own folder.
    EXPECT_EQ(Read(in / "a").size(), 4u);
}

TEST_F(CoreBatch, ImagesThatCannotBeUsedAreGradedAndWriteNothing) {
    struct Case {
        const char* what;
        Bytes bytes;
        Grade grade;
    };
    // 160 KiB of pseudo-random bytes from a linear congruential generator with a fixed seed,
    // keeping the top byte of each step, so the image is the same on every run.
    Bytes random(160 * 1024);
    std::uint32_t x = 1990;
    for (auto& b : random) b = static_cast<std::uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
    ImageBuilder cut;
    cut.AddDocument(u"FIRST", Plain(u"a"));
    cut.AddDocument(u"SECOND", Plain(u"b"));
    const Case cases[] = {
        {"empty", {}, Grade::Fatal},
        {"random bytes", random, Grade::Fatal},
        {"cut after its directory", cut.BuildTruncated(3328), Grade::Failed},
    };
    for (const auto& c : cases) {
        const fs::path image = dir.Path() / (std::string(c.what) + ".img");
        test::WriteFile(image, c.bytes);
        const ImageResult r = ConvertImageFile(image, dir.Path() / "out", options, quiet);
        EXPECT_EQ(r.WorstGrade(), c.grade) << c.what;
        // In no case is an output folder created.
        EXPECT_FALSE(fs::exists(dir.Path() / "out")) << c.what;
    }
    // The random image converts with anyImage: garbage entries are left out.
    options.anyImage = true;
    const ImageResult forced = ConvertImageFile(dir.Path() / "random bytes.img", dir.Path() / "out", options, quiet);
    EXPECT_NE(forced.outcome.grade, Grade::Fatal);
}

TEST_F(CoreBatch, ARealisticDiskWithTwoGarbageEntriesConvertsTheRestAndNamesThem) {
    ImageBuilder img;
    for (int i = 0; i < 10; ++i) img.AddDocument(U16("DOC" + std::to_string(i)), Plain(u"text"));
    // Skips the two slots after the ten documents, then fills slots 10 and 11 with entries that
    // the disk check rejects.
    img.SkipSlot().SkipSlot();
    img.SetSlot(10, {'G', 0x01, 0x02, 'X', ' ', ' ', ' ', ' '}, 0, 14);
    img.SetSlot(11, {'O', 'K', ' ', ' ', ' ', ' ', ' ', ' '}, 7, 9999);
    img.EndDirectory();
    const fs::path image = dir.Path() / "shelf.img";
    test::WriteFile(image, img.Build());
    const LoadedImage loaded = LoadDiskImage(image);
    ASSERT_TRUE(loaded.image);
    const DiskVerdict verdict = CheckDisk(*loaded.image);
    EXPECT_TRUE(verdict.LooksLikeWp1());
    // The disk still looks like a WP-1 disk; only the two bad slots are listed.
    EXPECT_EQ(verdict.invalidSlots, (std::vector<std::size_t>{10, 11}));

    const ImageResult r = ConvertImageFile(image, dir.Path() / "shelf", options, quiet);
    // Damaged with one message per bad slot, the first naming slot 10. The ten good documents
    // still give 10 × 4 = 40 files.
    EXPECT_EQ(r.outcome.grade, Grade::Damaged);
    EXPECT_EQ(r.outcome.messages.size(), 2u);
    EXPECT_NE(r.outcome.messages[0].find(u"slot 10"), std::u16string::npos);
    EXPECT_EQ(r.FilesWritten(), 40u);
}

}  // namespace
}  // namespace wp1

namespace wp1 {
namespace {

// What the observer of a folder run hears, as text, in order.
struct Transcript final : BatchObserver {
    // One line per document done, in the form "image n/N name", and one line per image ending in
    // skipped, cancelled or done.
    std::vector<std::string> lines;
    // The cancellation threshold counts documents finished across the whole folder run, not per
    // image.
    std::size_t cancelAfterDocuments = 0;  // 0: never
    std::size_t documents = 0;
    void DocumentDone(const BatchProgress& p, const DocumentResult& d) override {
        ++documents;
        lines.push_back(p.file.filename().string() + " " + std::to_string(p.document) + "/" +
                        std::to_string(p.documents) + " " + U16ToUtf8(d.name));
    }
    void ImageDone(const BatchProgress& p, const ImageResult& r) override {
        lines.push_back(p.file.filename().string() + (r.skipped ? " skipped" : r.cancelled ? " cancelled" : " done"));
    }
    // With the default of zero, Cancelled never returns true.
    bool Cancelled() override { return cancelAfterDocuments && documents >= cancelAfterDocuments; }
};

TEST_F(CoreBatch, AParallelFolderRunWritesAndTellsWhatASerialRunDoes) {
    const fs::path in = dir.Path() / "in";
    constexpr int kImages = 120;
    for (int i = 0; i < kImages; ++i)
        Image(in, "d" + std::to_string(i) + ".img", {{u"A", Plain(U16("a" + std::to_string(i)))}, {u"B", Greek()}});
    fs::create_directories(in / "d3");  // skipped in both runs

    const auto run = [&](unsigned threads, const std::string& out) {
        options.threads = threads;
        Transcript t;
        ConvertFolder(in, dir.Path() / out, options, t);
        return std::make_pair(t.lines, Read(dir.Path() / out));
    };
    // A d3 folder in each output folder makes d3.img be skipped, which gives (120 − 1) × 8 files.
    fs::create_directories(dir.Path() / "serial" / "d3");
    fs::create_directories(dir.Path() / "parallel" / "d3");
    const auto serial = run(1, "serial");
    const auto parallel = run(4, "parallel");
    // The run with four threads must report the same lines in the same order as the serial run and
    // write the same bytes.
    EXPECT_EQ(parallel.first, serial.first);
    EXPECT_EQ(parallel.second, serial.second);
    EXPECT_EQ(serial.second.size(), (kImages - 1) * 8u);

    // Cancelled after three documents: each worker stops within a document,
    // the images done are whole, the others have no folder.
    options.threads = 4;
    fs::create_directories(dir.Path() / "cancelled" / "d3");
    Transcript cancelled;
    cancelled.cancelAfterDocuments = 3;
    const FolderResult r = ConvertFolder(in, dir.Path() / "cancelled", options, cancelled);
    EXPECT_TRUE(r.cancelled);
    const Tree written = Read(dir.Path() / "cancelled");
    // The run stops early, well before half the files are written.
    EXPECT_LT(written.size(), serial.second.size() / 2);
    // Every file that was written matches the serial run's file byte for byte.
    for (const auto& [name, bytes] : written) EXPECT_EQ(bytes, serial.second.at(name)) << name;
    for (const auto& e : fs::directory_iterator(dir.Path() / "cancelled")) {
        // d3 is skipped and stays empty. Every other folder must hold all eight files, so an image
        // is either finished or absent.
        if (e.path().filename() != "d3") {
            EXPECT_EQ(Read(e.path()).size(), 8u) << e.path();
        }
    }
}

}  // namespace
}  // namespace wp1
