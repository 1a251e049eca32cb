// Conversion speed on realistic mixed streams: format records, line starts,
// centred titles with fill, running text with blanks and soft breaks, accents,
// bold and underline, Greek, paragraph ends.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "convert/PieceLog.h"
#include "convert/WP1convert.h"
#include "support/StreamBuilder.h"

namespace {

using wp1::test::StreamBuilder;

// Repeats one page block until the stream holds at least size bytes: a centred bold title, four
// paragraphs of six soft-broken lines of nine words each, and a right-aligned signature. The
// result is then cut to exactly size bytes, so size must be at least 2 for the last two writes.
std::vector<std::uint8_t> MixedStream(std::size_t size) {
    static constexpr const char16_t* kWords[] = {u"Brief",  u"an",     u"die",      u"Firma",  u"Meier",
                                                 u"und",    u"Sohn",   u"Gr\u00FC\u00DFe", u"Termin", u"Rechnung",
                                                 u"vom",    u"12.03.", u"Betrag",   u"DM",     u"1.250,-",
                                                 u"\u00C4nderung", u"bitte", u"Seite", u"Abschnitt", u"\u00A7"};
    // A fixed seed gives the same words and extras on every run, so timings of different runs
    // compare the same bytes.
    std::mt19937 random(4711);
    StreamBuilder s;
    s.Keyboard(1).Format(10, 70, 24, 1, 0, {5, 20, 40});
    while (s.Size() < size) {
        s.LineStart().Centre().Spaces(12).BoldOn().Text(u"Titel der Seite").BoldOff().Spaces(12).ParagraphEnd();
        for (int paragraph = 0; paragraph < 4; ++paragraph) {
            s.LineStart();
            for (int line = 0; line < 6; ++line) {
                for (int word = 0; word < 9; ++word) {
                    s.Text(kWords[random() % std::size(kWords)]).Blanks(1);
                    // Cases 0 to 3 each come up once in 16 draws, so about a quarter of the words
                    // get an accent, an underlined word or a Greek switch after them.
                    switch (random() % 16) {
                    case 0: s.Accent(0x8C, 'u'); break;
                    case 1: s.Accent(0x8E, 'e'); break;
                    case 2: s.UnderlineOn().Text(u"wichtig").UnderlineOff(); break;
                    case 3: s.Keyboard(3).Text(u"\u03B1\u03B2\u03B3").Keyboard(1); break;
                    default: break;
                    }
                }
                s.SoftBreak();
            }
            s.ParagraphEnd();
        }
        s.LineStart().Right().Spaces(30).Text(u"Unterschrift").ParagraphEnd();
        // About one page block in four changes the format and breaks the page.
        if (random() % 4 == 0) s.Format(10, 70, 20, 2, 1, {4, 16}).PageBreak();
    }
    std::vector<std::uint8_t> bytes = s.Data();
    // The cut may fall inside a piece; the last two bytes are written after it so they end the
    // stream whatever was cut.
    bytes.resize(size);
    bytes[size - 2] = 0x0B;  // end mark
    bytes[size - 1] = 0xFF;
    return bytes;
}

void BM_ConvertText(benchmark::State& state) {
    const std::vector<std::uint8_t> stream = MixedStream(static_cast<std::size_t>(state.range(0)));
    const wp1::ConversionOptions options;
    const wp1::OptionsHost host(options);
    wp1::WP1convert converter(host);
    for (auto _ : state) {
        // The converter is reused across iterations; clearing its gutters first makes each pass
        // start alike.
        converter.ClearGutters();
        benchmark::DoNotOptimize(converter.ConvertText(stream, stream.size() - 1));
    }
    // The stream was cut to exactly range(0) bytes, so that is what each iteration processed, for
    // example 65536 for 64 << 10.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ConvertText)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);

// The conversion as a document's is made: the body and, in the same pass, the
// typed page's part.
void BM_ConvertTypedPage(benchmark::State& state) {
    const std::vector<std::uint8_t> stream = MixedStream(static_cast<std::size_t>(state.range(0)));
    const wp1::ConversionOptions options;
    const wp1::OptionsHost host(options);
    wp1::WP1convert converter(host);
    for (auto _ : state) {
        converter.ClearGutters();
        // A new part per iteration, so the typed page's output of one pass does not add to the
        // next.
        wp1::TypedPart part;
        benchmark::DoNotOptimize(converter.ConvertText(stream, wp1::kScreenLook, part));
        benchmark::DoNotOptimize(part);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ConvertTypedPage)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);

// Fill shown as marks, and centred paragraphs without a "\pard" of their own:
// the paragraph searches must stay linear.
void BM_ConvertCentredWithoutLineStarts(benchmark::State& state) {
    StreamBuilder s;
    while (s.Size() < static_cast<std::size_t>(state.range(0))) s.Centre().Spaces(3).Text(u"ab").Spaces(3).ParagraphEnd();
    const std::vector<std::uint8_t>& stream = s.Data();
    wp1::ConversionOptions options;
    options.showSpaces = true;
    const wp1::OptionsHost host(options);
    wp1::WP1convert converter(host);
    for (auto _ : state) {
        converter.ClearGutters();
        if (state.range(1) != 0) {
            wp1::PieceLog log;
            benchmark::DoNotOptimize(converter.ConvertText(stream, &log));
        } else {
            benchmark::DoNotOptimize(converter.ConvertText(stream, stream.size() - 1));
        }
    }
    // The stream is not cut here, so the bytes counted are its real size, not range(0).
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
// The second argument: 1 records the pieces too, whose places follow every
// removal of fill.
BENCHMARK(BM_ConvertCentredWithoutLineStarts)->Args({64 << 10, 0})->Args({64 << 10, 1})->Args({1 << 20, 0})->Args({1 << 20, 1});

}  // namespace
