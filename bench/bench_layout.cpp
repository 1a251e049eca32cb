// The layout writers against the original four outputs, on one realistic
// letter: two pages of prose with hyphenated line ends, a centred heading, an
// invoice block with decimal tabs and a header line with the page number.
//
// BM_LayoutWriters writes ODT, DOCX, HTML and Markdown; its counter "ratio" is
// that time over the time of writing RTF, RTF float, text and text float of the
// same document ("original_us"), target at most 2. Both are measured in
// processor time, so that other work on the machine does not tilt the ratio.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "export/LayoutWriters.h"
#include "export/Writers.h"
#include "export/SaveText.h"
#include "support/DocumentBuilder.h"
#include "support/SampleDocument.h"
#include "support/StreamBuilder.h"

namespace {

namespace fs = std::filesystem;
using wp1::test::StreamBuilder;

constexpr std::uint8_t kDecimalTab = 0x01;

std::vector<std::uint8_t> LongLetter(int number) {
    StreamBuilder s;
    s.Format(10, 70, 24, 1, 0, {5, 30, 45});
    s.LineStart().Right().Text(u"M\u00FCnchen, den 14. M\u00E4rz 1990").ParagraphEnd();
    s.LineStart().Text(u"Brief Nummer ").Text(number == 0 ? u"0" : u"1").ParagraphEnd();
    s.LineStart().Centre().Text(u"Angebot Nr. 1990-117").ParagraphEnd();
    for (int p = 0; p < 20; ++p) {
        s.LineStart().Text(u"Sehr geehrte Damen und Herren, wir danken Ihnen f\u00FCr die").SoftBreak();
        s.Text(u"Anfrage vom 12. Mai 1990 und bieten Ihnen die ").BoldOn().Text(u"Silben-").SoftBreak();
        s.Text(u"trennung").BoldOff().Text(u" an, per Post oder als Brief.  Mit Gr\u00FC\u00DFen").ParagraphEnd();
        s.LineStart().ParagraphEnd();
        if (p % 5 == 4) {
            for (int i = 0; i < 4; ++i)
                s.LineStart().Text(u"Farbband, schwarz").Blanks(2).Byte(kDecimalTab).Text(u"12,50 DM").ParagraphEnd();
            s.LineStart().ParagraphEnd();
        }
        if (p == 10) s.PageBreak();
    }
    s.End();
    return wp1::test::DocumentBuilder()
        .Page(3, 3, 2, 2, 58)
        .HeaderLine({}, StreamBuilder().Text(u"Seite %1 ").Data())
        .Columns(10, 70, 24)
        .Tabs({5, 30, 45})
        .Stream(s.Data())
        .PadTo(256)
        .Build();
}

// Two letters that differ in one line. The runs alternate between them, as a
// folder run goes from document to document: no writer sees the same document
// twice in a row.
const wp1::test::SampleDocument& Document(int number) {
    static const auto load = [](int n) {
        const fs::path file = fs::temp_directory_path() / ("wp1_bench_layout_" + std::to_string(std::random_device{}()) + ".wp1");
        const auto bytes = LongLetter(n);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        wp1::test::SampleDocument d = wp1::test::LoadDocumentFile(file);
        fs::remove(file);
        return d;
    };
    static const wp1::test::SampleDocument docs[2] = {load(0), load(1)};
    return docs[number % 2];
}

std::size_t WriteOriginalTypes(const wp1::test::SampleDocument& d) {
    return wp1::RtfBytes(d.header, d.page, d.fonts, false).size() + wp1::RtfBytes(d.header, d.page, d.fonts, true).size() +
           wp1::TextBytes(d.page, false, wp1::TextEncoding::Cp1252).size() +
           wp1::TextBytes(d.page, true, wp1::TextEncoding::Cp1252).size();
}

// The four types of one document, sharing its layout as a batch does.
std::size_t WriteLayoutTypes(wp1::LayoutWriterInput in) {
    wp1::layout::SharedLayout shared;
    in.shared = &shared;
    return wp1::WriteOdt(in).size() + wp1::WriteDocx(in).size() + wp1::WriteHtml(in).size() +
           wp1::WriteMarkdown(in).size();
}

void BM_OriginalWriters(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(WriteOriginalTypes(Document(n++)));
}
BENCHMARK(BM_OriginalWriters)->Unit(benchmark::kMicrosecond);

void BM_LayoutWriters(benchmark::State& state) {
    const auto seconds = [](std::clock_t from) { return static_cast<double>(std::clock() - from) / CLOCKS_PER_SEC; };
    constexpr int kReference = 1000;
    const std::clock_t start = std::clock();
    for (int i = 0; i < kReference; ++i) benchmark::DoNotOptimize(WriteOriginalTypes(Document(i)));
    const double original = seconds(start) / kReference;
    int n = 0;
    const std::clock_t run = std::clock();
    for (auto _ : state) {
        const auto& d = Document(n++);
        benchmark::DoNotOptimize(WriteLayoutTypes({d.page, d.header, d.fonts}));
    }
    const double layout = seconds(run) / static_cast<double>(state.iterations());
    state.counters["original_us"] = original * 1e6;
    state.counters["ratio"] = layout / original;
}
BENCHMARK(BM_LayoutWriters)->Unit(benchmark::kMicrosecond);

}  // namespace
