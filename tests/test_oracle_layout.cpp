// Outside readers as oracles for the layout writers: pandoc reads every ODT,
// DOCX, HTML and Markdown file we write, and its text must be our float text
// (txt-float) once blanks and line ends are folded; LibreOffice turns every ODT
// and DOCX into a PDF on the paper the document header names. Each test skips
// when its tool is missing (scripts/install-deps --oracle installs them).
//
// With WP1_UPDATE_GOLDEN=1 the PDF test also renders the first page of BRIEF
// anew into docs/brief-odt.png, the picture the README shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/wbasic.h"
#include "export/LayoutWriters.h"
#include "export/SaveText.h"
#include "image/DocHeader.h"
#include "support/CliRun.h"
#include "support/SampleDocument.h"
#include "test_export_support.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;
using test::SampleDocument;

std::optional<fs::path> FindTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const fs::path candidate = fs::path(dir) / name;
        std::error_code ec;
        if (!dir.empty() && fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

// Blanks, tabs, no-break spaces and line ends folded to one blank, the ends
// trimmed. Lines of dashes only are the rules pandoc draws around a table.
std::u16string Folded(std::u16string_view text) {
    std::u16string out;
    bool blank = false;
    for (const std::u16string& line : SplitLines(text)) {
        if (line.find_first_not_of(u"- ") == std::u16string::npos && line.find(u'-') != std::u16string::npos) continue;
        for (const char16_t c : line + u"\n") {
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\u00A0' || c == kSoftBreak) {
                blank = true;
            } else {
                if (blank && !out.empty()) out += u' ';
                blank = false;
                out += c;
            }
        }
    }
    return out;
}

// "%1" in a header or footer line: the page number's field shows the number.
std::u16string PageNumbersShown(std::u16string line) {
    for (std::size_t p = line.find(u'%'); p != std::u16string::npos; p = line.find(u'%', p)) {
        if (p + 1 < line.size() && line[p + 1] >= u'0' && line[p + 1] <= u'9') {
            line.erase(p, 1);
        } else {
            ++p;
        }
    }
    return line;
}

// Our txt-float text of a document; without its header and footer lines for
// the formats whose page header and footer pandoc does not read (or that have
// none).
std::u16string FloatText(const SampleDocument& d, bool withLines) {
    TypedPage page = d.page;
    if (!withLines) page.header = page.footer = PlainPart(u"");
    std::u16string text;
    for (const std::u16string& line : TextSaveLines(page, true)) text += PageNumbersShown(line) + u"\n";
    return text;
}

struct Format {
    const char* extension;
    std::string (*write)(const LayoutWriterInput&);
    const char* pandocReader;
    bool headerAndFooterRead;  // pandoc's text holds the header and footer lines
};

const Format kFormats[] = {{"odt", WriteOdt, "odt", false},
                           {"docx", WriteDocx, "docx", false},
                           {"html", WriteHtml, "html", true},
                           {"md", WriteMarkdown, "gfm", false}};

TEST(LayoutOracle, PandocReadsOurTextAsTxtFloat) {
    const auto pandoc = FindTool("pandoc");
    if (!pandoc) GTEST_SKIP() << "pandoc is not installed (scripts/install-deps --oracle)";
    test::TempDir dir;
    // Super- and subscripts as their plain characters: pandoc's text writer
    // would put them in Unicode forms.
    const fs::path filter = dir.Path() / "flat.lua";
    test::WriteAll(filter, "function Superscript(e) return e.content end\nfunction Subscript(e) return e.content end\n");
    for (const SampleDocument& d : test::AllSampleDocuments()) {
        for (const Format& f : kFormats) {
            const fs::path file = dir.Path() / (d.document + "." + f.extension);
            test::WriteAll(file, f.write({d.page, d.header, d.fonts}));
            const test::CliResult r = test::RunProgram(
                *pandoc, {"-f", f.pandocReader, "-t", "plain", "--wrap=none", "--lua-filter", filter.string(), file.string()},
                dir.Path());
            ASSERT_EQ(r.status, 0) << d.Label() << " " << f.extension << ": " << r.err;
            EXPECT_EQ(U16ToUtf8(Folded(Utf8ToU16(r.out))), U16ToUtf8(Folded(FloatText(d, f.headerAndFooterRead))))
                << d.Label() << " " << f.extension << "\n" << r.out;
        }
    }
}

// pdfinfo's page size line, e.g. "595.304 x 841.89 pts (A4)".
std::string PageSize(const fs::path& pdfinfo, const fs::path& pdf, const fs::path& scratch) {
    const test::CliResult r = test::RunProgram(pdfinfo, {pdf.string()}, scratch);
    std::stringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("Page size:", 0) == 0) return line.substr(line.find_first_not_of(' ', 10));
    return {};
}

// The PNG's width and height from its header chunk.
std::pair<unsigned, unsigned> PngSize(const std::string& png) {
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
    const auto be32 = [&](std::size_t at) {
        unsigned v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(png[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

TEST(LayoutOracle, LibreOfficePrintsOdtAndDocxOnTheHeadersPaper) {
    const auto soffice = FindTool("soffice");
    const auto pdfinfo = FindTool("pdfinfo");
    if (!soffice) GTEST_SKIP() << "soffice is not installed (scripts/install-deps --oracle)";
    if (!pdfinfo) GTEST_SKIP() << "pdfinfo is not installed (poppler-utils; scripts/install-deps --oracle)";
    test::TempDir dir;
    const auto docs = test::AllSampleDocuments();
    for (const char* type : {"odt", "docx"}) {
        const fs::path in = dir.Path() / type;
        fs::create_directories(in);
        std::vector<std::string> args{"-env:UserInstallation=file://" + (dir.Path() / "profile").string(), "--headless",
                                      "--convert-to", "pdf", "--outdir", (in / "pdf").string()};
        for (const SampleDocument& d : docs) {
            const fs::path file = in / (d.document + "." + type);
            test::WriteAll(file, std::string(type) == "odt" ? WriteOdt({d.page, d.header, d.fonts})
                                                            : WriteDocx({d.page, d.header, d.fonts}));
            args.push_back(file.string());
        }
        const test::CliResult r = test::RunProgram(*soffice, args, dir.Path());
        ASSERT_EQ(r.status, 0) << type << ": " << r.err;
        for (const SampleDocument& d : docs) {
            const fs::path pdf = in / "pdf" / (d.document + ".pdf");
            ASSERT_TRUE(fs::is_regular_file(pdf)) << d.Label() << " " << type << " gave no PDF\n" << r.out << r.err;
            // The header's paper: DIN A4, or A4 where it names none we know;
            // its 66-line form is the 11-inch Letter page.
            const std::u16string paper = MakeLayoutSummary(d.header, 0, 0).paperName;
            const std::string expected = paper == u"predefined" ? "(letter)" : "(A4)";
            if (paper == u"DIN A4" || paper == u"Format: own" || paper == u"predefined") {
                const std::string size = PageSize(*pdfinfo, pdf, dir.Path());
                EXPECT_NE(size.find(expected), std::string::npos)
                    << d.Label() << " " << type << " (" << U16ToUtf8(paper) << "): " << size;
            }
        }
    }

    const auto pdftoppm = FindTool("pdftoppm");
    if (!pdftoppm) GTEST_SKIP() << "pdftoppm is not installed (poppler-utils): BRIEF's page not rendered";
    const test::CliResult r = test::RunProgram(
        *pdftoppm, {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", (dir.Path() / "odt" / "pdf" / "BRIEF.pdf").string(),
                    (dir.Path() / "brief-odt").string()},
        dir.Path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string png = test::ReadAll(dir.Path() / "brief-odt.png");
    // A4 at 60 dots per inch: 496 by 702 dots, give or take the rounding of the PDF's points.
    const auto [width, height] = PngSize(png);
    EXPECT_NEAR(width, 496, 1);
    EXPECT_NEAR(height, 702, 1);
    const char* update = std::getenv("WP1_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") test::WriteAll(fs::path(WP1_SOURCE_DIR) / "docs" / "brief-odt.png", png);
}

}  // namespace
}  // namespace wp1
