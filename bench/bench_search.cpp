// Search timings over the realistic 200-image folder of the export benchmarks
// (twelve letters of about 10 KB per image, 2,400 documents).
//
// BM_GrepVersusConvertTxt runs the built wp1conv as a user runs it:
// `wp1conv grep` for a text that one letter holds, against
// `wp1conv convert --to txt` on the same folder. Reported: counters
// "grep_ms", "convert_ms" and "ratio" (grep / convert; target at most 0.5:
// grep writes nothing and uses every core).
//
// BM_SearchFolder: the core's search alone, on 1 thread and on one per
// hardware thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "BenchFolder.h"
#include "export/Search.h"
#include "support/CliRun.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using wp1::bench::RealisticFolder;
using wp1::bench::RemoveOutputs;

double TimedRun(const std::string& command) {
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return status == -1 ? -1 : seconds;
}

void BM_GrepVersusConvertTxt(benchmark::State& state) {
    const fs::path& folder = RealisticFolder();
    const std::string program = wp1::test::ShellQuote(WP1_BINARY_DIR "/wp1conv");
    const std::string dir = wp1::test::ShellQuote(folder.string());
    double grepSeconds = 0, convertSeconds = 0;
    for (auto _ : state) {
        RemoveOutputs(folder);
        const double grep = TimedRun(program + " grep -i 'angebot nummer 1234' " + dir + " >/dev/null");
        const double convert = TimedRun(program + " convert -q --to txt " + dir + " >/dev/null");
        if (grep < 0 || convert < 0) {
            state.SkipWithError("wp1conv could not be run");
            break;
        }
        state.SetIterationTime(grep);
        grepSeconds += grep;
        convertSeconds += convert;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["grep_ms"] = grepSeconds / n * 1000;
    state.counters["convert_ms"] = convertSeconds / n * 1000;
    state.counters["ratio"] = grepSeconds / convertSeconds;
    RemoveOutputs(folder);
}
BENCHMARK(BM_GrepVersusConvertTxt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchFolder(benchmark::State& state) {
    const auto images = wp1::FindImages({RealisticFolder()}, false).images;
    const wp1::LineMatcher matcher(u"angebot nummer 1234", wp1::PatternKind::Fixed, true);
    std::size_t lines = 0;
    for (auto _ : state) {
        const wp1::SearchRun run =
            wp1::SearchImages(images, matcher, wp1::ReadOptions{}, {}, {}, static_cast<unsigned>(state.range(0)));
        lines = 0;
        for (const auto& image : run.images) lines += image.MatchingLines();
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_SearchFolder)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
