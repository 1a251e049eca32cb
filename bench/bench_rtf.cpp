// Reading and writing RTF: display RTF of 64 KiB and 1 MiB, read into the
// document model and written back in the line layout. Time should grow
// linearly with the size (1 MiB at most 20 times 64 KiB).
#include <benchmark/benchmark.h>

#include <string>

#include "view/DisplayRtf.h"
#include "view/PlainText.h"
#include "support/RtfReader.h"
#include "view/RtfWriter.h"

namespace {

// A body the way the conversion writes it, repeated up to about `bytes`:
// paragraphs with soft line breaks, formatting, escapes, Unicode characters,
// centred and right-aligned lines, page breaks and a corrupt-text notice.
std::u16string Body(std::size_t bytes) {
    const std::u16string piece =
        u"\\pard\\margl1440\\margr10080\\sl240\\slmult1 \\tx720\\tx2880\\pard \\qr Hamburg, 3. M\u00E4rz\\par"
        u"\\pard \\par\\qc Betreff: Angebot\\par\\pard Sehr geehrte Damen und Herren,\\par"
        u"\\pard wir danken f\u00FCr Ihre Anfrage und bieten\\line Ihnen an: \\b 500 St\u00FCck\\b0  zu je\\line "
        u"\\ul 12,50 DM\\ul0  ab Lager. x\\super 2\\nosupersub  {\\uc1\\u-64591}{\\uc1\\u-56802} \\'a4\\'46\\~\\_\\par"
        u"\\pard a{\\i kursiv}b \\{Klammer\\} {\\f5\\uc1\\u-57069}\\tqdec\\'20 1,5\\par\\*\\page"
        u"\\pard \\b0\\ul0\\nosupersub\\cb1\\cf0 [corrupt text #1 skipped 4 chars]\\cb1\\cf2\\par\\pard ";
    std::u16string body;
    body.reserve(bytes + piece.size());
    while (body.size() < bytes) body += piece;
    return body;
}

void BM_ReadDisplayRtf(benchmark::State& state) {
    const std::u16string rtf = wp1::DisplayRtf(Body(static_cast<std::size_t>(state.range(0)) * 1024), {}, false);
    for (auto _ : state) benchmark::DoNotOptimize(wp1::ReadRtf(rtf));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_ReadDisplayRtf)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_WriteRtf(benchmark::State& state) {
    const wp1::RichDocument doc =
        wp1::ReadRtf(wp1::DisplayRtf(Body(static_cast<std::size_t>(state.range(0)) * 1024), {}, false));
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string bytes = wp1::WriteRtfBytes(doc);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_WriteRtf)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_PlainTextLines(benchmark::State& state) {
    const wp1::RichDocument doc =
        wp1::ReadRtf(wp1::DisplayRtf(Body(static_cast<std::size_t>(state.range(0)) * 1024), {}, false));
    for (auto _ : state) benchmark::DoNotOptimize(wp1::PlainTextLines(doc));
}
BENCHMARK(BM_PlainTextLines)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
