// wp1conv under bad input and hostile conditions, run as a process: honest
// exit statuses, nothing written outside the output folder, whole image
// folders after Ctrl-C and with two runs at once, failed writes to stdout,
// options in every form.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <thread>

#include "base/wbasic.h"
#include "support/CliRun.h"
#include "support/DocumentBuilder.h"
#include "support/ImageBuilder.h"
#include "support/StreamBuilder.h"
#include "test_export_support.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;
using test::CliResult;
using Tree = std::map<std::string, std::string>;

// Resolved once when the test binary starts; every test and both concurrent runs start this same
// program.
const fs::path kWp1conv = test::Wp1conv();

// Builds a single document file with a page layout, a header line, columns and one paragraph
// holding the given text, a soft break and "Grüße", padded to 256 bytes, so the caller's text is
// the only thing that varies between documents.
std::vector<std::uint8_t> Doc(std::u16string_view text) {
    return test::DocumentBuilder()
        .Page(3, 3, 2, 2, 50)
        .HeaderLine({}, test::StreamBuilder().Text(u"Seite %1").Data())
        .Columns(10, 70, 24)
        .Stream(test::StreamBuilder().LineStart().Text(text).SoftBreak().Text(u"Gr\u00FC\u00DFe").ParagraphEnd().End().Data())
        .PadTo(256)
        .Build();
}

// Builds an image of documents named DOC0, DOC1 and so on, each holding the text "Brief n". For
// example, Disk(3) gives two documents that both say "Brief 3". The builder's argument grows by
// two for each extra document.
std::vector<std::uint8_t> Disk(int n, int documents = 2) {
    test::ImageBuilder img(14 + 2 * documents);
    for (int d = 0; d < documents; ++d) img.AddDocument(U16("DOC" + std::to_string(d)), Doc(U16("Brief " + std::to_string(n))));
    img.EndDirectory();
    return img.Build();
}

// Maps each regular file's path, relative to root and with forward slashes, to its whole contents,
// so two trees compare byte for byte with ==. A missing root yields an empty map rather than
// throwing, so a count taken before any output exists is zero.
Tree Read(const fs::path& root) {
    Tree tree;
    if (!fs::exists(root)) return tree;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) tree[fs::relative(e.path(), root).generic_string()] = test::ReadAll(e.path());
    return tree;
}

// Unlike Read, this lists folders as well as files, so comparing two listings catches a new empty
// folder too; the sorted order makes the comparison independent of iteration order.
std::vector<std::string> Listing(const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root)) names.push_back(fs::relative(e.path(), root).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

class CliTrust : public ::testing::Test {
protected:
    // Runner files go to a folder of their own, so the listings of dir see
    // only what wp1conv writes.
    CliResult Run(const std::vector<std::string>& args) { return test::RunProgram(kWp1conv, args, runner.Path()); }
    // Copies a shipped sample into dir, overwriting any earlier copy, and returns the copy's path
    // so that anything written beside the input lands in dir.
    fs::path Sample(const char* name) {
        const fs::path to = dir.Path() / name;
        fs::copy_file(fs::path(WP1_SOURCE_DIR) / "samples" / name, to, fs::copy_options::overwrite_existing);
        return to;
    }

    // gtest builds a new fixture for every test, so each test gets its own empty dir and runner.
    test::TempDir dir, runner;
};

TEST_F(CliTrust, ExitStatusesTellWholeFromDamagedFromUnusable) {
    std::vector<std::uint8_t> random(160 * 1024);
    std::uint32_t x = 7;
    // A fixed linear congruential sequence seeded with 7 keeps its top byte, so the bytes are the
    // same on every run. The first step gives 7*1664525+1013904223 = 1025555898, and its top byte
    // is 61.
    for (auto& b : random) b = static_cast<std::uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
    test::WriteFile(dir.Path() / "random.img", random);
    test::WriteFile(dir.Path() / "empty.wp1", {});
    test::WriteFile(dir.Path() / "empty.img", {});
    struct Case {
        const char* input;
        int status;
        const char* err;     // part of stderr
        std::size_t files;   // written beside the input
    };
    // The files column counts only new files beside the input. For example, english.img must add
    // exactly 6 files and cutoff.img none.
    const Case cases[] = {
        {"english.img", 0, "", 6},
        // NOTIZ holds a run of corrupt text: damaged, converted as far as it reads.
        {"deutsch.img", 1, "deutsch.img [NOTIZ]: 1 corrupt-text run skipped; its text is lost", 8},
        {"damaged.img", 1, "damaged.img [LOST]: 4 of 6 blocks lie past the end of the image; read what is there", 6},
        {"cutoff.img", 1, "cutoff.img: The file ends after 1000 of 3328 directory bytes", 0},
        {"empty.wp1", 1, "empty.wp1: the file is empty; nothing converted", 0},
        {"empty.img", 1, "empty.img: the image is empty", 0},
        {"random.img", 1, "random.img: does not look like a WP-1 disk image (", 0},
    };
    for (const auto& c : cases) {
        const fs::path input = dir.Path() / c.input;
        // random.img and the two empty files were written above; only the shipped samples still
        // need copying.
        if (!fs::exists(input)) Sample(c.input);
        // Outputs of earlier cases stay in dir, so the count is taken per case and only the
        // difference is checked.
        const auto before = Read(dir.Path()).size();
        const CliResult r = Run({"convert", input.string()});
        EXPECT_EQ(r.status, c.status) << c.input << "\n" << r.err;
        // For english.img the expected text is empty, which find always locates at 0, so that case
        // checks only the status and the file count.
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.input << "\n" << r.err;
        EXPECT_EQ(Read(dir.Path()).size() - before, c.files) << c.input;
        // A run graded damaged or unusable must not print a success line on stdout.
        if (c.status != 0) {
            EXPECT_EQ(r.out.find(": converted"), std::string::npos) << r.out;
        }
    }
    // Random bytes are converted only when asked, and stay graded as damaged.
    const CliResult forced = Run({"convert", "--force", (dir.Path() / "random.img").string()});
    // With --force the random bytes are converted, but the exit status stays 1, and the output
    // folder takes the image's stem.
    EXPECT_EQ(forced.status, 1);
    EXPECT_TRUE(fs::is_directory(dir.Path() / "random"));
}

TEST_F(CliTrust, ListShowAndConvertWriteNothingButTheirOutputs) {
    const fs::path image = Sample("deutsch.img");
    const fs::path doc = Sample("einladung.wp1");
    const auto before = Listing(dir.Path());
    // NOTIZ holds a run of corrupt text: damaged in every command.
    EXPECT_EQ(Run({"list", image.string()}).status, 1);
    EXPECT_EQ(Run({"list", "--json", image.string()}).status, 1);
    EXPECT_EQ(Run({"show", image.string(), "--doc", "BRIEF", "--text"}).status, 0);
    EXPECT_EQ(Run({"show", doc.string(), "--rtf"}).status, 0);
    // Equal listings prove that list and show left no file or folder behind, not even a temporary
    // one.
    EXPECT_EQ(Listing(dir.Path()), before);

    test::TempDir out;
    // With --out every output goes to out; the second listing shows that nothing lands beside the
    // inputs.
    EXPECT_EQ(Run({"convert", "--to", "all", "--out", out.Path().string(), image.string(), doc.string()}).status, 1);
    EXPECT_EQ(Listing(dir.Path()), before);
    // With --to all, each document gives four files: 4 documents × 4 = 16 from the image, plus 4
    // from the document file.
    EXPECT_EQ(Read(out.Path()).size(), 4u * 4u + 4u);  // four documents of the image, one document file
}

TEST_F(CliTrust, StdoutThatCannotBeWrittenFails) {
    const fs::path image = Sample("deutsch.img");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"list", image.string()}, {"list", "--json", image.string()},
             {"show", image.string(), "--doc", "BRIEF", "--text"}, {"--help"}, {"convert", "--help"}}) {
        // Writes to /dev/full fail with "no space left", so every attempt to print fails. Even
        // --help, which converts nothing, must then exit 1 and say so on stderr.
        const CliResult r = test::RunProgramTo(kWp1conv, args, "/dev/full", runner.Path());
        EXPECT_EQ(r.status, 1) << args[0] << " " << args[1];
        EXPECT_NE(r.err.find("standard output"), std::string::npos) << r.err;
    }
}

TEST_F(CliTrust, OptionsTakeBothFormsAndShowTextIsTheSavedFile) {
    const fs::path doc = Sample("einladung.wp1");
    const fs::path image = Sample("deutsch.img");
    // Two spellings each of UTF-8 and Windows-1252, tried through the long "=" form here and the
    // short separated form below.
    for (const char* encoding : {"UTF-8", "utf8", "cp1252", "Windows-1252"}) {
        const CliResult shown = Run({"show", "--text", std::string("--encoding=") + encoding, doc.string()});
        ASSERT_EQ(shown.status, 0) << shown.err;
        test::TempDir out;
        ASSERT_EQ(Run({"convert", "-t", "txt", "-e", encoding, "-o", out.Path().string(), doc.string()}).status, 0);
        // The text show prints must equal, byte for byte, the file convert saves with the same
        // encoding.
        EXPECT_EQ(shown.out, test::ReadAll(out.Path() / "einladung.txt")) << encoding;
    }
    const CliResult one = Run({"show", "--doc=BRIEF", "--rtf", image.string()});
    test::TempDir out;
    const CliResult c = Run({"convert", "--to=rtf", "--out=" + out.Path().string(), "-q", "--", image.string()});
    EXPECT_EQ(c.status, 1) << c.err;  // NOTIZ: a run of corrupt text
    EXPECT_EQ(c.out, "");  // quiet
    // Image outputs go in a folder named after the image's stem, one file per document.
    EXPECT_EQ(one.out, test::ReadAll(out.Path() / "deutsch" / "BRIEF.rtf"));
    // -v names each file where it ends up, inside the image's folder.
    test::TempDir verbose;
    const CliResult v = Run({"convert", "-v", "-t", "txt", "-o", verbose.Path().string(), image.string()});
    EXPECT_NE(v.out.find(test::JoinedByProgram(verbose.Path(), {"deutsch", "BRIEF.txt"}) + "\n"), std::string::npos)
        << v.out;
    // Verbose output must name final paths only, never a staging name.
    EXPECT_EQ(v.out.find("wp1-partial"), std::string::npos) << v.out;
    // After "--" a name that starts with "-" is an input.
    const CliResult dash = Run({"list", "--", "-x.img"});
    EXPECT_EQ(dash.status, 1);
    EXPECT_NE(dash.err.find("-x.img"), std::string::npos) << dash.err;
}

TEST_F(CliTrust, TwoRunsAtOnceWriteOnlyWholeCopiesOfTheSameFiles) {
    const fs::path in = dir.Path() / "in";
    fs::create_directories(in);
    for (int i = 0; i < 40; ++i) test::WriteFile(in / ("disk" + std::to_string(i) + ".img"), Disk(i, 4));
    test::TempDir single;
    ASSERT_EQ(Run({"convert", "--to", "all", "-o", single.Path().string(), in.string()}).status, 0);
    const Tree reference = Read(single.Path());

    test::TempDir both;
    // Both processes are started before either is waited on, so they write into the same output
    // folder at the same time.
    const int a = test::StartProgram(kWp1conv, {"convert", "--to", "all", "-o", both.Path().string(), in.string()},
                                     runner.Path() / "a.out", runner.Path() / "a.err");
    const int b = test::StartProgram(kWp1conv, {"convert", "--to", "all", "-o", both.Path().string(), in.string()},
                                     runner.Path() / "b.out", runner.Path() / "b.err");
    EXPECT_EQ(test::WaitProgram(a), 0) << test::ReadAll(runner.Path() / "a.err");
    EXPECT_EQ(test::WaitProgram(b), 0) << test::ReadAll(runner.Path() / "b.err");
    const Tree written = Read(both.Path());
    // The runs may clash on a name and keep both copies under numbered names, so there can be more
    // files than in the single run, never fewer.
    EXPECT_GE(written.size(), reference.size());
    // Strips a ".N" number placed before an optional ".F" and the extension. For example,
    // "a/B.2.txt" becomes "a/B.txt" and "a/B.1.F.rtf" becomes "a/B.F.rtf".
    const std::regex numbered(R"(^(.*)\.\d+((\.F)?\.(rtf|txt))$)");
    for (const auto& [name, bytes] : written) {
        const std::string plain = std::regex_replace(name, numbered, "$1$2");
        ASSERT_TRUE(reference.contains(plain)) << name;
        EXPECT_TRUE(reference.at(plain) == bytes) << name << " is not a whole copy of " << plain;
    }
    // The other direction: every file of the single run must be present under its plain name.
    for (const auto& [name, bytes] : reference) EXPECT_TRUE(written.contains(name)) << name;
}

TEST_F(CliTrust, CtrlCKeepsFinishedImagesAndARerunCompletesTheRest) {
    const fs::path in = dir.Path() / "in";
    fs::create_directories(in);
    for (int i = 0; i < 300; ++i) test::WriteFile(in / ("disk" + std::to_string(i) + ".img"), Disk(i));
    test::TempDir clean;
    const CliResult first = Run({"convert", "--to", "all", "-o", clean.Path().string(), in.string()});
    ASSERT_EQ(first.status, 0) << first.err.substr(0, 2000);
    const Tree reference = Read(clean.Path());

    test::TempDir out;
    const int pid = test::StartProgram(kWp1conv, {"convert", "--to", "all", "-o", out.Path().string(), in.string()},
                                       runner.Path() / "run.out", runner.Path() / "run.err");
    // Interrupt once some images are done, well before all of them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        std::size_t folders = 0;
        for (fs::directory_iterator it(out.Path(), ec), end; !ec && it != end; it.increment(ec)) ++folders;
        if (folders >= 5) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid, SIGINT);
    const int status = test::WaitProgram(pid);
    if (status == 0) GTEST_SKIP() << "the run ended before the interrupt";
    // 130 is 128 plus SIGINT's number 2, the usual status of a process ended by Ctrl-C.
    EXPECT_EQ(status, 130) << test::ReadAll(runner.Path() / "run.err");
    // Every folder there is whole.
    for (const auto& [name, bytes] : Read(out.Path())) EXPECT_TRUE(reference.at(name) == bytes) << name;
    for (const auto& e : fs::directory_iterator(out.Path())) {
        if (e.path().filename().string().starts_with(".")) continue;  // a staging folder is no output folder
        // Two documents × four files = 8 files in each finished image folder.
        EXPECT_EQ(Read(e.path()).size(), 8u) << e.path();
    }

    ASSERT_EQ(Run({"convert", "--to", "all", "-o", out.Path().string(), in.string()}).status, 0);
    // Exact equality also requires that no staging files remain and that no numbered duplicates
    // were made.
    EXPECT_EQ(Read(out.Path()), reference);
}

}  // namespace
}  // namespace wp1
