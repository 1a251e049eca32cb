/*
 * Checks how the flux reader's log is turned into a disk report. AnalyseLog emits a blank line,
 * then a separator and one line per track and problem kind when there are problems. It ends with a
 * blank line, the results header for the disk, a summary and the time taken. Each case compares
 * the whole output, the problem count and the verdict: Good, Problems or NoData. Tail and Reports
 * rebuild the expected lines from the report lines alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "capture/CaptureRun.h"
#include "capture/LogAnalysis.h"

namespace wp1 {
namespace {

using Lines = std::vector<std::u16string>;

// The separator line, 47 dashes long.
const std::u16string kSep(47, u'-');

Lines Tail(const std::u16string& disk, const std::u16string& summary) {
    // The time is fixed at 0:03:07 here, so it matches only calls that pass that same time.
    return {u"", u"------------ RESULTS of disk " + disk + u" --------------------", summary,
            u"Reading out done in 0:03:07 (h:m:s)"};
}

Lines Reports(Lines reports, const std::u16string& disk, const std::u16string& summary) {
    Lines out{u""};
    // The separator appears only when there is at least one report, so a clean disk gives 1 + 4 =
    // 5 lines.
    if (!reports.empty()) out.push_back(kSep);
    out.insert(out.end(), reports.begin(), reports.end());
    for (auto& l : Tail(disk, summary)) out.push_back(l);
    return out;
}

const std::u16string kGreat = u"*** Great disk condition! No errors.";

TEST(LogAnalysis, Cases) {
    struct Case {
        const char* what;
        Lines log;
        Lines reports;
        unsigned count;
    };
    const Case cases[] = {
        {"no problems",
         {u"Reading from: drive:1", u"  0.0: 199.999 ms in 52219 bytes", u"  1.0: 199.999 ms in 52219 bytes",
          u"Good sectors: 936/936 (100%)"},
         {},
         0},
        {"empty log", {}, {}, 0},
        {"conflict and fail in two tracks",
         {u"  3.0: 199 ms", u"       multiple conflicting copies of sector 3 seen; ", u" 12.0: 199 ms",
          u"       Failed to read sector 8 (bad checksum); "},
         {u"Conflicts in Track   3.", u"Fails in Track  12."},
         2},
        {"several conflicts in one track give one report",
         {u" 10.0: 199 ms", u"       multiple conflicting copies of sector 3 seen; ",
          u"       multiple conflicting copies of sector 7 seen; ", u" 11.0: 199 ms"},
         {u"Conflicts in Track  10."},
         1},
        {"a track with conflicts and a bad sector names both and counts once",
         {u" 10.0: 199 ms", u"       multiple conflicting copies of sector 3 seen; ",
          u"       Failed to read sector 8 (bad checksum); ",
          u"       multiple conflicting copies of sector 7 seen; ", u" 11.0: 199 ms"},
         {u"Conflicts in Track  10.", u"Fails in Track  10."},
         1},
        {"a sector that failed for its conflicting copies is a conflict",
         {u"  1.0: 399 ms", u"       multiple conflicting copies of sector 5 seen; ",
          u"       Failed to read sector 5 (conflicting data); "},
         {u"Conflicts in Track   1."},
         1},
        {"conflict and fail on the same line: a conflict",
         {u"12.0: conflict; Failed"},
         {u"Conflicts in Track 12."},
         1},
        {"track 81. is a track like any other",
         {u"81.0: 199 ms", u"   conflict a", u"   conflict b", u"82.0: ok"},
         {u"Conflicts in Track 81."},
         1},
        {"problem in the last track",
         {u" 77.0: 199 ms", u"       multiple conflicting copies of sector 1 seen; "},
         {u"Conflicts in Track  77."},
         1},
        {"lines outside the tracks never count",
         {u"Reading from: Failed_disks/conflicts.flux:d=1:s=0:t=0-81", u"       FL2: reading Failed/x.flux",
          u"       OPTION: Fail-safe conflicts", u"  0.0: 199.999 ms in 52219 bytes",
          u"       logical track 0.0; 3072 bytes decoded.", u"Bad sectors: Failed", u"writing Failed.img"},
         {},
         0},
        {"matches are case-sensitive", {u" 1.0: CONFLICT fail"}, {}, 0},
        {"current release: a sector marked ! failed",
         {u"R19.0: 199 ms in 52219 bytes", u"       sectors: 19.0.8 19.0.3", u"       3072 bytes decoded", u"",
          u"R20.0: 99 ms in 26109 bytes", u"       sectors: 20.0.5 20.0.6! 20.0.8", u"       19.0.1 20.0.9!",
          u"       1792 bytes decoded"},
         {u"Fails in Track  20."},
         1},
        {"the sector map names conflicting, bad and missing sectors",
         {u"H.SS Tracks --->", u"0. 0 ..C", u"0. 1 .X.", u"0. 2 ...B", u"0.10 ...", u"Good sectors: 8/12"},
         {u"Fails in Track   1.", u"Conflicts in Track   2.", u"Fails in Track   3."},
         3},
        {"the current release shows a missing sector as a digit in its map",
         {u"     Tracks -> 1", u"H.SS 0123", u"0. 0 ..2.", u"0. 1 ....", u"Missing sectors: 0/8 (0%)"},
         {u"Fails in Track   2."},
         1},
        {"a map problem in a track of the log keeps that track's label",
         {u"  5.0: 199 ms", u"       logical track 5.0; 3072 bytes decoded.", u"H.SS Tracks --->",
          u"0. 0 .....X"},
         {u"Fails in Track   5."},
         1},
    };
    for (const auto& c : cases) {
        const LogReport r = AnalyseLog(c.log, u"007", u"0:03:07");
        // The count is written as a single digit, so this expected summary works only for counts
        // below ten.
        const std::u16string summary =
            c.count ? u"In sum " + std::u16string(1, char16_t(u'0' + c.count)) + u" Tracks made problems." : kGreat;
        EXPECT_EQ(r.lines, Reports(c.reports, u"007", summary)) << c.what;
        EXPECT_EQ(r.problemCount, c.count) << c.what;
        EXPECT_EQ(r.verdict, c.count ? LogVerdict::Problems : LogVerdict::Good) << c.what;
    }
}

TEST(LogAnalysis, NoDataAndUnplacedProblems) {
    // NoData cases give this fixed summary instead of a count.
    const std::u16string noData(kNoDataRead);
    struct Case {
        const char* what;
        Lines log;
        bool imageHoldsNoData;
        LogVerdict verdict;
        std::u16string summary;
    };
    const Case cases[] = {
        {"2021: no sectors in output",
         {u"  0.0: 273 ms in 52000 bytes", u"       0 records, 0 sectors; ", u"       0 bytes decoded.",
          u"H.SS Tracks --->", u"No sectors in output; skipping analysis"},
         false, LogVerdict::NoData, noData},
        {"current: a map without a good sector, whatever the counts say",
         {u"R 0.0: 273 ms in 52000 bytes", u"       sectors:", u"       0 bytes decoded", u"H.SS 012",
          u"0. 0 222", u"0. 1 222", u"Good sectors: 6/6 (100%)", u"Missing sectors: 0/6 (0%)"},
         false, LogVerdict::NoData, noData},
        {"tracks that decoded nothing",
         {u"  0.0: 273 ms", u"       0 bytes decoded.", u"  1.0: 273 ms", u"       0 bytes decoded."},
         false, LogVerdict::NoData, noData},
        {"an image of zero bytes", {u"  0.0: 199 ms", u"       3072 bytes decoded."}, true, LogVerdict::NoData,
         noData},
        {"problems counted but in no track",
         {u"Good sectors: 930/936", u"Missing sectors: 2/936", u"Bad sectors: 4/936"},
         false, LogVerdict::Problems, u"The reader counted 2 missing and 4 bad sectors."},
    };
    for (const auto& c : cases) {
        const LogReport r = AnalyseLog(c.log, u"007", u"0:00:09", c.imageHoldsNoData);
        EXPECT_EQ(r.verdict, c.verdict) << c.what;
        EXPECT_EQ(r.problemCount, 0u) << c.what;
        // Five lines means no separator and no reports, so the summary is at index 3.
        ASSERT_EQ(r.lines.size(), 5u) << c.what;  // no report lines
        EXPECT_EQ(r.lines[3], c.summary) << c.what;
    }
}

// The logs of both real reader releases, reading the same three disks.
TEST(LogAnalysis, RealReaderLogs) {
    // Both reader releases, reading the same damaged disk, must give these same three reports.
    const std::vector<std::u16string> damaged = {kSep, u"Conflicts in Track   1.", u"Fails in Track  10.",
                                                 u"Fails in Track  20."};
    struct Case {
        const char* file;
        LogVerdict verdict;
        std::vector<std::u16string> reports;
    };
    const Case cases[] = {
        {"2021-clean.log", LogVerdict::Good, {}},
        {"current-clean.log", LogVerdict::Good, {}},
        {"2021-damaged.log", LogVerdict::Problems, damaged},
        {"current-damaged.log", LogVerdict::Problems, damaged},
        {"2021-blank-disk.log", LogVerdict::NoData, {}},
        {"current-blank-disk.log", LogVerdict::NoData, {}},
    };
    for (const auto& c : cases) {
        std::ifstream in(std::filesystem::path(WP1_SOURCE_DIR) / "tests/data/reader-logs" / c.file, std::ios::binary);
        ASSERT_TRUE(in) << c.file;
        std::stringstream bytes;
        bytes << in.rdbuf();
        const Lines log = LogLines(bytes.str());
        // More than 200 lines shows that a real log was read and split, not an empty or missing
        // file.
        ASSERT_GT(log.size(), 200u) << c.file;
        const LogReport r = AnalyseLog(log, u"1", u"0:00:01");
        EXPECT_EQ(r.verdict, c.verdict) << c.file;
        // Drops the leading blank line and the four-line tail, leaving the separator and the
        // reports.
        EXPECT_EQ(Lines(r.lines.begin() + 1, r.lines.end() - 4), c.reports) << c.file;
        EXPECT_EQ(r.problemCount, c.reports.empty() ? 0u : 3u) << c.file;
    }
}

TEST(LogAnalysis, LabelIsTheTextUpToTheFirstDot) {
    // The label runs up to and including the first dot; a line without a dot gives an empty label.
    EXPECT_EQ(TrackLabel(u"  0.0: 199.999 ms"), u"  0.");
    EXPECT_EQ(TrackLabel(u"Good sectors: 9"), u"");
    EXPECT_EQ(TrackLabel(u"12.1: x"), u"12.");
}

}  // namespace
}  // namespace wp1
