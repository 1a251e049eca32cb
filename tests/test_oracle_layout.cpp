// Outside readers as oracles for the layout writers: pandoc reads every ODT,
// DOCX, HTML and Markdown file we write, and its text must be every typed line
// once blanks and line ends are folded; LibreOffice turns every ODT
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
#include "export/LayoutModel.h"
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

using test::FindTool;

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

// The text a reader finds in a file of ours, as the layout has it: for the
// formats whose header and footer pandoc reads, each page's header lines, its
// text and its footer lines (Markdown has them once, around the text); the
// text alone for the others.
std::u16string LayoutText(const layout::Layout& l, const char* extension) {
    std::u16string text;
    const auto lines = [&](const std::vector<layout::Para>& paras, int number) {
        for (const layout::Para& p : paras)
            for (const layout::Line& line : p.lines) text += layout::LineWithPageNumber(line, number) + u"\n";
    };
    const std::string type = extension;
    if (type == "md") {
        lines(l.header, l.PageNumber(1));
        lines(l.body, l.PageNumber(1));
        lines(l.footer, l.PageNumber(1));
    } else if (type == "html") {
        for (unsigned page = 1; page <= l.pages; ++page) {
            lines(l.header, l.PageNumber(page));
            for (const layout::Para& p : l.body)
                if (p.page == page) lines({p}, 0);
            lines(l.footer, l.PageNumber(page));
        }
    } else {
        lines(l.body, 0);
    }
    return text;
}

struct Format {
    const char* extension;
    std::string (*write)(const LayoutWriterInput&);
    const char* pandocReader;
};

const Format kFormats[] = {{"odt", WriteOdt, "odt"}, {"docx", WriteDocx, "docx"}, {"html", WriteHtml, "html"},
                           {"md", WriteMarkdown, "commonmark_x-smart"}};

TEST(LayoutOracle, PandocReadsEveryTypedLine) {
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
            test::WriteAll(file, f.write(d.Input()));
            const layout::Layout l = layout::MakeLayout(d.Input());
            const test::CliResult r = test::RunProgram(
                *pandoc, {"-f", f.pandocReader, "-t", "plain", "--wrap=none", "--lua-filter", filter.string(), file.string()},
                dir.Path());
            ASSERT_EQ(r.status, 0) << d.Label() << " " << f.extension << ": " << r.err;
            EXPECT_EQ(U16ToUtf8(Folded(Utf8ToU16(r.out))), U16ToUtf8(Folded(LayoutText(l, f.extension))))
                << d.Label() << " " << f.extension << "\n" << r.out;
        }
    }
}

// tidy finds no error in any HTML file and, at its first accessibility level,
// only the notes that every style sheet gets: the language is given.
TEST(LayoutOracle, TidyFindsTheHtmlValidWithItsLanguage) {
    const auto tidy = FindTool("tidy");
    if (!tidy) GTEST_SKIP() << "tidy is not installed (scripts/install-deps --oracle)";
    test::TempDir dir;
    for (const SampleDocument& d : test::AllSampleDocuments()) {
        const fs::path file = dir.Path() / (d.document + ".html");
        test::WriteAll(file, WriteHtml(d.Input()));
        const test::CliResult r = test::RunProgram(*tidy, {"-q", "-e", "-access", "1", file.string()}, dir.Path());
        EXPECT_LT(r.status, 2) << d.Label() << ": " << r.err;
        std::stringstream lines(r.err);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.empty()) continue;
            EXPECT_NE(line.find("style sheets require testing"), std::string::npos) << d.Label() << ": " << line;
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
        const test::CliResult r = test::PrintWithLibreOffice(*soffice, type, docs, dir.Path());
        ASSERT_EQ(r.status, 0) << type << ": " << r.err;
        const fs::path in = dir.Path() / type;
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
