// Export timings.
//
// Float text on documents of 64 KiB and 1 MiB: the passes are linear, so the
// 1 MiB case should take at most 20 times the 64 KiB case.
//
// A folder run over 200 generated disk images writing all four output types,
// in this process, reported next to copying the images and their outputs
// with `cp -r` (counters "copy_ms" and "ratio").
//
// The realistic folder (200 images of twelve 10 KB letters) as a user runs it:
// `wp1conv convert` as a process against `cp -r` of the images and their
// outputs as a process, in alternating pairs, the ratio of the medians
// (counters "run_ms", "copy_ms", "ratio"; the goal is at most 1.5 for the four
// original types and 2.5 for all eight).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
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

double Seconds(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Copies the folder with its images and output folders, as `cp -r` does it.
double CopySeconds(const fs::path& folder, const fs::path& scratch) {
    fs::remove_all(scratch);
    const double seconds = Seconds("cp -r " + Quoted(folder) + " " + Quoted(scratch));
    fs::remove_all(scratch);
    return seconds;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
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

// wp1conv convert and cp -r as processes, A B A B ..., seven pairs.
void ProcessesSideBySide(benchmark::State& state, const char* types) {
    const fs::path folder = RealisticFolder();
    const fs::path scratch = fs::temp_directory_path() / "wp1-bench-export-cp";
    const fs::path wp1conv = fs::path(WP1_BINARY_DIR) / "wp1conv";
    std::vector<double> runs, copies;
    for (auto _ : state) {
        for (int pair = 0; pair < 7; ++pair) {
            RemoveOutputs(folder);
            runs.push_back(Seconds(Quoted(wp1conv) + " convert -q -t " + types + " " + Quoted(folder)));
            copies.push_back(CopySeconds(folder, scratch));
        }
        state.SetIterationTime(Median(runs));
    }
    state.counters["run_ms"] = Median(runs) * 1000;
    state.counters["copy_ms"] = Median(copies) * 1000;
    state.counters["ratio"] = Median(runs) / Median(copies);
    RemoveOutputs(folder);
}
void BM_ConvertVsCopy4Types(benchmark::State& state) { ProcessesSideBySide(state, "all"); }
BENCHMARK(BM_ConvertVsCopy4Types)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
void BM_ConvertVsCopy8Types(benchmark::State& state) {
    ProcessesSideBySide(state, "rtf,rtf-float,txt,txt-float,odt,docx,html,md");
}
BENCHMARK(BM_ConvertVsCopy8Types)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
