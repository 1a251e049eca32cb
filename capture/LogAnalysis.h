// The analysis of the flux reader's log: one report line for each kind of
// problem in each track, and a summary.
//
// The reader comes in two releases that print differently (see
// FluxCommandForm.h); both are read by the same analysis:
//   2021:    "  1.0: 399.998 ms in 104438 bytes" starts a track; indented
//            lines follow ("multiple conflicting copies of sector 5 seen; ",
//            "Failed to read sector 6 (bad checksum); ", "... bytes decoded.").
//            A missing sector has no line of its own.
//   current: "R 1.0: 399 ms in 104438 bytes" starts a track; indented lines
//            follow, among them the sector list ("sectors: 20.0.5 20.0.6! ...")
//            where a failed sector carries a "!".
//   both:    at the end a sector map (a row per sector, a column per track:
//            "." good, "C" conflict, "B" bad, "X" missing - the current release
//            shows a missing sector as a digit) and the lines "Good sectors:",
//            "Missing sectors:", "Bad sectors:". The 2021 release writes "No
//            sectors in output" when nothing was read.
// Only the lines of tracks, the map and the summary lines are read: the lines
// in which the reader echoes its source ("Reading from: ...", "FL2: reading
// ...", "OPTION: ...") never count, whatever the path says.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wp1 {

enum class LogVerdict {
    Good,      // every sector read
    Problems,  // conflicting, bad or missing sectors
    NoData,    // nothing read at all: no disk, or not a WP-1 disk
};

struct TrackProblem {
    std::u16string label;   // as the report shows it, e.g. " 10."
    bool conflict = false;  // conflicting copies of a sector
    bool fail = false;      // a bad or a missing sector
};

// What the log says about the read.
struct LogFacts {
    std::map<int, TrackProblem> problems;  // by track number
    bool sawTrackLine = false;
    bool sawDecodedLine = false;  // "... bytes decoded"
    bool decodedAnything = false;
    bool sawMap = false;
    bool mapHasGoodSector = false;
    bool noSectorsInOutput = false;
    // The reader's own counts, when it printed them. They only ever add
    // problems: the current release counts a missing sector as good.
    std::optional<long long> goodSectors, missingSectors, badSectors;
};

LogFacts ReadLogFacts(const std::vector<std::u16string>& log);

struct LogReport {
    // The lines that follow the log: an empty line, the report lines (after a
    // separator when there are any), another empty line and three summary
    // lines.
    std::vector<std::u16string> lines;
    // Number of tracks that made problems; a track with both conflicts and
    // failed sectors has two report lines but counts once.
    unsigned problemCount = 0;
    LogVerdict verdict = LogVerdict::Good;
};

// The track label of a line that contains ":": its text up to and including
// the first "." (empty when it has none). Track lines look like "  0.0: ...",
// so their label keeps the leading blanks ("  0.").
std::u16string TrackLabel(std::u16string_view line);

// The summary line of a read that found no data.
inline constexpr std::u16string_view kNoDataRead =
    u"No data read: is there a disk in the drive, and is it a WP-1 disk?";

// Analyses the log's lines. elapsed is the run's time as shown ("h:mm:ss").
// imageHoldsNoData: the image is empty or only zero bytes.
LogReport AnalyseLog(const std::vector<std::u16string>& log, std::u16string_view diskName,
                     std::u16string_view elapsed, bool imageHoldsNoData = false);

// The summary lines alone, for a run without a log.
std::vector<std::u16string> ResultLines(std::u16string_view diskName, std::u16string_view verdictLine,
                                        std::u16string_view elapsed);

}  // namespace wp1
