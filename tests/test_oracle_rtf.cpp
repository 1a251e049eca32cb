// An outside reader as oracle for the RTF we write: LibreOffice converts the
// saved RTF of converted documents to plain text, which must match our own
// plain-text view of the same documents. Skipped when soffice is not installed
// (scripts/install-deps --oracle installs it), except in CI (CI=true), where a
// missing soffice is a failure: the CI run must never pass without the oracle.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "convert/WP1convert.h"
#include "base/wbasic.h"
#include "support/StreamBuilder.h"
#include "test_rtf_samples.h"
#include "view/PlainText.h"
#include "view/RtfWriter.h"
#include "support/RtfReader.h"
#include "view/ScreenModel.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;
using test::StreamBuilder;

std::optional<fs::path> FindSoffice() {
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const fs::path candidate = fs::path(dir) / "soffice";
        std::error_code ec;
        if (!dir.empty() && fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

bool InCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Our view of a document, as LibreOffice's text export gives it: a soft line
// break is a line end there, and the empty line of a page break between two
// paragraphs is not written (the break belongs to the next paragraph there).
std::vector<std::u16string> ExpectedLines(const RichDocument& doc) {
    std::vector<std::u16string> out;
    std::u16string line;
    for (const Paragraph& p : doc.paragraphs) {
        const std::u16string text = p.Text();
        if (p.format.pageBreak && text.empty()) continue;
        for (const char16_t c : text) {
            if (c == kSoftBreak) {
                out.push_back(line);
                line.clear();
            } else {
                line += c == u'\u2011' ? u'-' : c;  // exported as a plain hyphen
            }
        }
        out.push_back(line);
        line.clear();
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

std::vector<std::u16string> SplitLines(const std::u16string& text) {
    std::vector<std::u16string> out;
    std::u16string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            out.push_back(line);
            line.clear();
        } else if (c != u'\uFEFF' && c != u'\u2006') {  // LibreOffice adds U+2006 to runs of blanks
            line += c == u'\u2011' ? u'-' : c;
        }
    }
    if (!line.empty()) out.push_back(line);
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

struct Sample {
    std::string name;
    std::vector<std::uint8_t> stream;
};

std::vector<Sample> Samples() {
    std::vector<Sample> out;
    {
        StreamBuilder s;
        s.Format(10, 70, 24, 1, 0, {5, 20}).Right().Text(u"Hamburg, 3. M\u00E4rz 1991").ParagraphEnd();
        s.LineStart().ParagraphEnd().Centre().Text(u"Betreff: {Angebot}").ParagraphEnd();
        s.LineStart().Text(u"wir danken f\u00FCr Ihre Anfrage und bieten").SoftBreak();
        s.Text(u"Ihnen an: ").BoldOn().Text(u"500 St\u00FCck").BoldOff().Text(u" zu je").SoftBreak();
        s.UnderlineOn().Text(u"12,50 DM").UnderlineOff().Text(u" ab Lager.").ParagraphEnd();
        s.PageBreak().LineStart().Text(u"Mit freundlichen Gr\u00FC\u00DFen").End();
        out.push_back({"letter", s.Data()});
    }
    {
        StreamBuilder s;
        s.LineStart().Keyboard(3).Text(u"\u03B1\u03B2\u03B3 \u2260 \u221E \u03A9").Keyboard(1).ParagraphEnd();
        s.LineStart().Text(u"x").Super('2').Text(u" ").Accent(0x8B, 'e').Accent(0x8C, 'u').Text(u" \u00B1 \u00A7").End();
        out.push_back({"greek", s.Data()});
    }
    for (test::SampleStream& s : test::BundledSampleStreams()) {
        std::string name;
        for (const char c : s.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        out.push_back({name, std::move(s.stream)});
    }
    return out;
}

TEST(RtfOracle, LibreOfficeReadsWhatWeWrite) {
    const std::optional<fs::path> soffice = FindSoffice();
    if (!soffice && InCi()) FAIL() << "soffice is not installed, and CI=true needs the oracle (scripts/install-deps --oracle)";
    if (!soffice) GTEST_SKIP() << "soffice is not installed (scripts/install-deps --oracle)";

    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path dir = fs::temp_directory_path() / ("wp1_rtf_oracle_" + std::to_string(stamp));
    fs::create_directories(dir);

    const ConversionOptions options;
    const OptionsHost host(options);
    std::vector<std::pair<std::string, RichDocument>> docs;
    for (const Sample& s : Samples()) {
        WP1convert converter(host);
        const RichDocument doc = ReadRtf(DisplayRtf(converter.ConvertText(s.stream), FontNames{}, false));
        std::ofstream(dir / (s.name + ".rtf"), std::ios::binary) << WriteRtfBytes(doc);
        docs.emplace_back(s.name, doc);
    }

    const std::string command = "cd '" + dir.string() + "' && '" + soffice->string() +
                                "' -env:UserInstallation=file://" + (dir / "profile").string() +
                                " --headless --convert-to 'txt:Text (encoded):UTF8' --outdir '" + dir.string() +
                                "' *.rtf >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    for (const auto& [name, doc] : docs) {
        const std::string text = ReadFile(dir / (name + ".txt"));
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_EQ(SplitLines(Utf8ToU16(text)), ExpectedLines(doc)) << name << "\n" << text;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace wp1
