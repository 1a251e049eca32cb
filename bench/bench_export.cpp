// Export timings.
//
// Float text on documents of 64 KiB and 1 MiB: the passes are linear, so the
// 1 MiB case should take at most 20 times the 64 KiB case.
//
// A folder run over 200 generated disk images writing all four output types,
// reported next to the time of copying the same bytes (reading every image
// and writing each output file's bytes once more): counter "copy_ms" and
// "ratio" (run / copy, target at most 3).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "base/wbasic.h"
#include "batch/Batch.h"
#include "export/FloatText.h"
#include "BenchFolder.h"

namespace {

namespace fs = std::filesystem;
using wp1::bench::ImageFolder;
using wp1::bench::RealisticFolder;
using wp1::bench::RemoveOutputs;
using Clock = std::chrono::steady_clock;

// Prose as the screen gives it: lines of about 60 characters, most ending in a
// soft line break, words hyphenated at line ends, a few double blanks, a
// paragraph every eight lines or so.
wp1::LineList Prose(std::size_t bytes, bool rtf) {
    static const std::u16string_view kWords[] = {u"Sehr", u"geehrte", u"Damen", u"und", u"Herren,", u"wir",
                                                 u"danken", u"Ihnen", u"f\u00FCr", u"die", u"Anfrage", u"vom",
                                                 u"12.", u"Mai", u"1990", u"E-Mail", u"Haus-", u"Lieferung"};
    std::mt19937 rng(1990);
    std::uniform_int_distribution<std::size_t> word(0, std::size(kWords) - 1), chance(0, 15);
    wp1::LineList lines;
    std::u16string line;
    std::size_t total = 0, inParagraph = 0;
    while (total < bytes) {
        line += kWords[word(rng)];
        line += chance(rng) == 0 ? u"  " : u" ";
        if (line.size() < 60) continue;
        if (chance(rng) < 3) line += u"Silben-";
        const bool paragraphEnd = ++inParagraph == 8;
        if (rtf) {
            line += paragraphEnd ? u"\\par" : u"\\line ";
            if (paragraphEnd) {
                total += line.size();
                lines.push_back(std::move(line));
                line.clear();
                inParagraph = 0;
            }
            continue;
        }
        if (!paragraphEnd) line += wp1::kSoftBreak;
        total += line.size();
        lines.push_back(std::move(line));
        line.clear();
        if (paragraphEnd) inParagraph = 0;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void BM_FloatPlain(benchmark::State& state) {
    const wp1::LineList lines = Prose(static_cast<std::size_t>(state.range(0)) * 1024, false);
    for (auto _ : state) {
        wp1::LineList copy = lines;
        wp1::FloatPlain(copy);
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0) * 1024));
}
BENCHMARK(BM_FloatPlain)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_FloatRtf(benchmark::State& state) {
    wp1::LineList lines = Prose(static_cast<std::size_t>(state.range(0)) * 1024, true);
    lines.insert(lines.begin(), {u"{\\rtf1\\ansi", u"{\\headerr \\ltrpar \\pard\\plain\\fs20 Seite \\par}"});
    lines.push_back(u"}");
    for (auto _ : state) {
        wp1::LineList copy = lines;
        wp1::FloatRtf(copy, 2);
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0) * 1024));
}
BENCHMARK(BM_FloatRtf)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- folder run

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads every image and every output file and writes each once more.
double CopySeconds(const fs::path& folder, const fs::path& scratch) {
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const auto start = Clock::now();
    int n = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        if (e.path().parent_path().filename() == "wp1_temp") continue;  // extracted documents: part of reading
        const std::string bytes = Slurp(e.path());
        std::ofstream(scratch / std::to_string(n++), std::ios::binary).write(bytes.data(), bytes.size());
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void FolderRun(benchmark::State& state, const fs::path& folder) {
    const fs::path scratch = fs::temp_directory_path() / "wp1-bench-export-copy";
    double runSeconds = 0, copySeconds = 0;
    std::size_t files = 0;
    for (auto _ : state) {
        RemoveOutputs(folder);
        wp1::BatchOptions options;
        options.writers = wp1::AllTypesWriters();
        wp1::BatchObserver quiet;
        const auto start = Clock::now();
        const wp1::FolderResult r = wp1::ConvertFolder(folder, std::nullopt, options, quiet);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        runSeconds += seconds;
        files = 0;
        for (const auto& image : r.images) files += image.FilesWritten();
        copySeconds += CopySeconds(folder, scratch);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["files"] = static_cast<double>(files);
    state.counters["copy_ms"] = copySeconds / n * 1000;
    state.counters["ratio"] = runSeconds / copySeconds;
    RemoveOutputs(folder);
    fs::remove_all(scratch);
}
void BM_FolderRun200Images(benchmark::State& state) { FolderRun(state, ImageFolder()); }
BENCHMARK(BM_FolderRun200Images)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The goal: at most twice the time of copying the same bytes.
void BM_FolderRun200RealisticImages(benchmark::State& state) { FolderRun(state, RealisticFolder()); }
BENCHMARK(BM_FolderRun200RealisticImages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
