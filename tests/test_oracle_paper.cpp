// The typed page on paper, measured: every sample document is printed to PDF
// by outside programs (ODT and DOCX by LibreOffice, HTML by headless Chromium)
// and written as PDF by our own writer, and poppler's pdftotext tells where
// each word landed. Every typed word must stand on its typed line of its page
// and within half a column of its typed column (column 0 at the left margin,
// a column 1/cpi inch), every typed character must be found, and the faces
// must be embedded, the text's monospaced. Each test skips when its tool is
// missing (scripts/install-deps --oracle --web installs them; CI runs them
// all and allows no skip).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/wbasic.h"
#include "export/LayoutModel.h"
#include "export/LayoutWriters.h"
#include "support/CliRun.h"
#include "support/SampleDocument.h"
#include "test_export_support.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;
using test::SampleDocument;

using test::FindTool;

// ---------------------------------------------------------------- where the words should be

// Where the lines of a word stand: the header line, the text at one line
// pitch, the footer line. Readers place text in a line box each their own way,
// the same way for every line of one kind: the offset is found per kind.
struct Expected {
    unsigned page = 1;
    int kind = 0;          // 0 header, 1 footer, 2 + line pitch: the text
    double top = 0;        // the line's top, points from the paper's top edge
    double left = 0;       // column 0 of the line, points from the paper's left edge
    double pitch = 0;      // points per column
    std::u16string text;   // the word
    int column = 0;        // of its first character
    bool typed = true;     // false: a damage marker's word, placed by the reader
    std::vector<bool> found;
};

double Pt(int twips) { return twips / 20.0; }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\u00A0'; }

void AddWords(std::vector<Expected>& out, const std::u16string& text, Expected line) {
    for (std::size_t i = 0; i < text.size();) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !IsBlank(text[end])) ++end;
        Expected w = line;
        w.text = text.substr(i, end - i);
        w.column = static_cast<int>(i);
        w.found.assign(w.text.size(), false);
        out.push_back(std::move(w));
        i = end;
    }
}

std::vector<Expected> ExpectedWords(const layout::Layout& l) {
    std::vector<Expected> words;
    const layout::Page& page = l.page;
    const double pitch = Pt(page.CharTwips());
    const int footerTop = page.paper.heightTwips - page.marginBottom - layout::kLineTwips;
    std::size_t next = 0;
    for (unsigned p = 1; p <= l.pages; ++p) {
        const auto lines = [&](const std::vector<layout::Para>& paras, int top, int kind) {
            for (const layout::Para& para : paras)
                for (const layout::Line& line : para.lines) {
                    AddWords(words, layout::LineWithPageNumber(line, l.PageNumber(p)),
                             Expected{p, kind, Pt(top), Pt(page.marginLeft + para.indentLeft), pitch, {}, 0, true, {}});
                    top += layout::kLineTwips;
                }
        };
        lines(l.header, page.marginTop, 0);
        int top = page.bodyTop;
        for (; next < l.body.size() && l.body[next].page == p; ++next) {
            const layout::Para& para = l.body[next];
            for (const layout::Line& line : para.lines) {
                AddWords(words, line.Text(),
                         Expected{p, 2 + para.lineTwips, Pt(top), Pt(page.marginLeft + para.indentLeft), pitch, {}, 0,
                                  !para.marker, {}});
                top += para.lineTwips;
            }
        }
        lines(l.footer, footerTop, 1);
    }
    return words;
}

// ---------------------------------------------------------------- where they are

struct Word {
    unsigned page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::u16string text;
};

std::string Attribute(const std::string& tag, const std::string& name) {
    const std::size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos) return {};
    const std::size_t from = at + name.size() + 3;
    return tag.substr(from, tag.find('"', from) - from);
}

std::string Unescaped(std::string s) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, c] : entities)
        for (std::size_t at = s.find(entity); at != std::string::npos; at = s.find(entity, at + 1))
            s.replace(at, std::string(entity).size(), c);
    return s;
}

// The words of pdftotext -bbox-layout's page, in its order.
std::vector<Word> WordsOf(const std::string& xhtml) {
    std::vector<Word> words;
    unsigned page = 0;
    for (std::size_t at = xhtml.find('<'); at != std::string::npos; at = xhtml.find('<', at + 1)) {
        if (xhtml.compare(at, 6, "<page ") == 0) {
            ++page;
        } else if (xhtml.compare(at, 6, "<word ") == 0) {
            const std::size_t close = xhtml.find('>', at);
            const std::size_t end = xhtml.find("</word>", close);
            const std::string tag = xhtml.substr(at, close - at);
            Word w;
            w.page = page;
            w.xMin = std::stod(Attribute(tag, "xMin"));
            w.yMin = std::stod(Attribute(tag, "yMin"));
            w.xMax = std::stod(Attribute(tag, "xMax"));
            w.yMax = std::stod(Attribute(tag, "yMax"));
            w.text = Utf8ToU16(Unescaped(xhtml.substr(close + 1, end - close - 1)));
            words.push_back(std::move(w));
        }
    }
    return words;
}

// ---------------------------------------------------------------- the measure

// Matches each printed word to a typed word (or a piece of one) at the same
// column within half a column and on the line its height tells, the offset of
// each kind of line taken from the words that can only be one; then every
// typed character must have been found. Failures are listed.
std::vector<std::string> Measure(const layout::Layout& l, const std::vector<Word>& printed) {
    std::vector<Expected> expected = ExpectedWords(l);
    std::vector<std::string> failures;
    struct Candidate {
        std::size_t expected;
        std::size_t offset;  // of the printed word in the typed one
        double dy;           // printed middle minus the typed line's top
        double columns;      // how far from its column (a marker's words may be anywhere)
    };
    const auto candidates = [&](const Word& w) {
        std::vector<Candidate> out;
        for (std::size_t e = 0; e < expected.size(); ++e) {
            const Expected& x = expected[e];
            if (x.page != w.page) continue;
            for (std::size_t k = x.text.find(w.text); k != std::u16string::npos; k = x.text.find(w.text, k + 1)) {
                const double column = (w.xMin - x.left) / x.pitch;
                const double columns = std::abs(column - static_cast<double>(x.column + static_cast<int>(k)));
                if (columns <= 0.5 || !x.typed) out.push_back({e, k, (w.yMin + w.yMax) / 2 - x.top, columns});
            }
        }
        return out;
    };
    // The offset per kind of line: the median over the words with one candidate.
    std::map<int, std::vector<double>> sure;
    for (const Word& w : printed) {
        const auto c = candidates(w);
        if (c.size() == 1) sure[expected[c[0].expected].kind].push_back(c[0].dy);
    }
    std::map<int, double> offset;
    for (auto& [kind, dys] : sure) {
        std::sort(dys.begin(), dys.end());
        offset[kind] = dys[dys.size() / 2];
    }
    for (const Word& w : printed) {
        const auto c = candidates(w);
        const Candidate* best = nullptr;
        double bestMiss = 0;
        for (const Candidate& k : c) {
            const Expected& x = expected[k.expected];
            const double miss = std::abs(k.dy - (offset.contains(x.kind) ? offset[x.kind] : k.dy));
            // On the same line the nearest column wins: a word that stands
            // twice in a marker is matched to each of its places.
            if (!best || miss < bestMiss - 0.01 || (miss < bestMiss + 0.01 && k.columns < best->columns)) {
                best = &k;
                bestMiss = miss;
            }
        }
        // Half a line of the text's pitch; a raised or lowered character moves
        // its word's middle by a third of a line at most.
        if (!best || bestMiss > 6.0) {
            std::ostringstream s;
            s << "page " << w.page << ": \"" << U16ToUtf8(w.text) << "\" at x " << w.xMin << ", y " << w.yMin
              << " is no typed word at its place";
            failures.push_back(s.str());
            continue;
        }
        Expected& x = expected[best->expected];
        for (std::size_t i = 0; i < w.text.size(); ++i) x.found[best->offset + i] = true;
    }
    // Every typed character, and every word of a damage marker (wherever the
    // reader put it in its line), must have been found.
    for (const Expected& x : expected) {
        if (std::all_of(x.found.begin(), x.found.end(), [](bool f) { return f; })) continue;
        std::ostringstream s;
        s << "page " << x.page << ": " << (x.typed ? "typed" : "marker word") << " \"" << U16ToUtf8(x.text)
          << "\" at column " << x.column << " (line top " << x.top << " pt) not found whole where it belongs";
        failures.push_back(s.str());
    }
    return failures;
}

// ---------------------------------------------------------------- the printers

struct Tools {
    std::optional<fs::path> pdftotext = FindTool("pdftotext"), pdffonts = FindTool("pdffonts");
};

std::vector<Word> PrintedWords(const Tools& t, const fs::path& pdf, const fs::path& scratch) {
    const test::CliResult r = test::RunProgram(*t.pdftotext, {"-bbox-layout", pdf.string(), "-"}, scratch);
    EXPECT_EQ(r.status, 0) << pdf << ": " << r.err;
    return WordsOf(r.out);
}

// pdffonts: every face embedded, and the first (the text's) monospaced.
void ExpectFontsEmbedded(const Tools& t, const fs::path& pdf, const fs::path& scratch, const std::string& label) {
    const test::CliResult r = test::RunProgram(*t.pdffonts, {pdf.string()}, scratch);
    ASSERT_EQ(r.status, 0) << label << ": " << r.err;
    std::stringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);  // the heading and its rule
    bool first = true;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        std::stringstream fields(line);
        std::string name;
        fields >> name;
        EXPECT_NE(line.find(" yes "), std::string::npos) << label << ": a face not embedded: " << line;
        if (first) {
            EXPECT_NE(name.find("Mono"), std::string::npos) << label << ": the text's face is " << name;
        }
        first = false;
    }
    EXPECT_FALSE(first) << label << ": no face at all";
}

void ExpectOnItsPlace(const Tools& t, const SampleDocument& d, const fs::path& pdf, const fs::path& scratch,
                      const std::string& printer) {
    const std::string label = d.Label() + " " + printer;
    ASSERT_TRUE(fs::is_regular_file(pdf)) << label << ": no PDF";
    ExpectFontsEmbedded(t, pdf, scratch, label);
    const layout::Layout l = layout::MakeLayout(d.Input());
    const std::vector<std::string> failures = Measure(l, PrintedWords(t, pdf, scratch));
    std::string all;
    for (std::size_t i = 0; i < failures.size() && i < 12; ++i) all += "\n  " + failures[i];
    EXPECT_TRUE(failures.empty()) << label << ": " << failures.size() << " misplaced" << all;
}

bool ToolsMissing(const Tools& t) { return !t.pdftotext || !t.pdffonts; }

TEST(LayoutOracle, LibreOfficePrintsEveryTypedWordAtItsColumn) {
    const Tools t;
    const auto soffice = FindTool("soffice");
    if (!soffice || ToolsMissing(t)) GTEST_SKIP() << "soffice or poppler-utils missing (scripts/install-deps --oracle)";
    test::TempDir dir;
    const auto docs = test::AllSampleDocuments();
    for (const char* type : {"odt", "docx"}) {
        const test::CliResult r = test::PrintWithLibreOffice(*soffice, type, docs, dir.Path());
        ASSERT_EQ(r.status, 0) << type << ": " << r.err;
        const fs::path in = dir.Path() / type;
        for (const SampleDocument& d : docs)
            ExpectOnItsPlace(t, d, in / "pdf" / (d.document + ".pdf"), dir.Path(), std::string("LibreOffice ") + type);
    }
}

TEST(LayoutOracle, ChromiumPrintsEveryTypedWordAtItsColumn) {
    const Tools t;
    std::optional<fs::path> chromium = FindTool("chromium");
    if (!chromium) chromium = FindTool("chromium-browser");
    if (!chromium || ToolsMissing(t)) GTEST_SKIP() << "chromium or poppler-utils missing (scripts/install-deps --oracle --web)";
    test::TempDir dir;
    for (const SampleDocument& d : test::AllSampleDocuments()) {
        const fs::path html = dir.Path() / (d.document + ".html");
        const fs::path pdf = dir.Path() / (d.document + ".pdf");
        test::WriteAll(html, WriteHtml(d.Input()));
        const test::CliResult r = test::RunProgram(
            *chromium,
            {"--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + (dir.Path() / "profile").string(),
             "--no-pdf-header-footer", "--print-to-pdf=" + pdf.string(), "file://" + html.string()},
            dir.Path());
        ASSERT_EQ(r.status, 0) << d.Label() << ": " << r.err;
        ExpectOnItsPlace(t, d, pdf, dir.Path(), "Chromium html");
    }
}

#if WP1_PDF
TEST(LayoutOracle, OurPdfHasEveryTypedWordAtItsColumn) {
    const Tools t;
    const auto qpdf = FindTool("qpdf");
    if (!qpdf || ToolsMissing(t)) GTEST_SKIP() << "qpdf or poppler-utils missing (scripts/install-deps --oracle)";
    test::TempDir dir;
    for (const SampleDocument& d : test::AllSampleDocuments()) {
        const fs::path pdf = dir.Path() / (d.document + ".pdf");
        test::WriteAll(pdf, WritePdf(d.Input()));
        const test::CliResult check = test::RunProgram(*qpdf, {"--check", pdf.string()}, dir.Path());
        EXPECT_EQ(check.status, 0) << d.Label() << ": qpdf --check\n" << check.out << check.err;
        ExpectOnItsPlace(t, d, pdf, dir.Path(), "our PDF");
    }
}
#endif

}  // namespace
}  // namespace wp1
