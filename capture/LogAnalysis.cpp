/*
 * Reads the reader's log to find which tracks made problems, then turns that into a verdict and
 * report lines. ReadLogFacts scans the lines once. It keeps the track being read (or -1) and
 * whether it is inside the sector map. Indented lines under a track header are searched for
 * conflict and fail marks, and lines outside a track may carry the reader's summary counts. Map
 * rows are collected during the scan and evaluated afterwards, with each column index taken as a
 * track number. AnalyseLog checks its outcomes in order: no data first, then per-track problems,
 * then the reader's counts alone, and otherwise a good disk.
 */
#include "capture/LogAnalysis.h"

#include "base/wbasic.h"

namespace wp1 {
namespace {

using Text = std::u16string_view;

// Texts the 2021 release writes in a track's lines, matched case-sensitively
// anywhere in a line. Its "Failed to read sector 3 (conflicting data)" is the
// end of a conflict, not a failure of its own: the sector map shows a "C".
constexpr Text kConflictMark = u"conflic";
constexpr Text kFailMark = u"Fail";
// A failed sector in the current release's sector list: "20.0.6!".
constexpr char16_t kFailedSectorMark = u'!';
// Lines in which the reader repeats what it was given.
constexpr Text kEchoes[] = {u"Reading from:", u"FL2: reading", u"OPTION:"};
// The sector map: its header row, and the line above it in the current release.
constexpr Text kMapHeader = u"H.SS";
constexpr Text kMapRuler = u"Tracks ->";
constexpr char16_t kGoodSector = u'.';
constexpr char16_t kConflictSector = u'C';
constexpr Text kDecoded = u" bytes decoded";
constexpr Text kNoSectors = u"No sectors in output";
constexpr Text kGood = u"Good sectors:";
constexpr Text kMissing = u"Missing sectors:";
constexpr Text kBad = u"Bad sectors:";

// Separator line placed before the per-track report lines, only when there are any.
const std::u16string kSeparator(47, u'-');

bool Contains(Text line, Text what) { return line.find(what) != Text::npos; }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool Indented(Text line) { return !line.empty() && (line[0] == u' ' || line[0] == u'\t'); }

bool IsEcho(Text line) {
    for (Text e : kEchoes)
        if (Contains(line, e)) return true;
    return false;
}

// Reads a number at i; false when there is no digit.
bool Number(Text s, std::size_t& i, long long& value) {
    const std::size_t start = i;
    value = 0;
    while (i < s.size() && IsDigit(s[i]) && i - start < 18) value = value * 10 + (s[i++] - u'0');
    return i > start;
}

void SkipBlanks(Text s, std::size_t& i) {
    while (i < s.size() && s[i] == u' ') ++i;
}

// "  1.0: ..." (2021) or "R 1.0: ..." / "R21.0: ..." (current): the track.
std::optional<int> TrackHeader(Text line) {
    std::size_t i = 0;
    if (i < line.size() && line[i] == u'R') ++i;
    SkipBlanks(line, i);
    long long track = 0, head = 0;
    if (!Number(line, i, track) || i >= line.size() || line[i] != u'.') return std::nullopt;
    ++i;
    if (!Number(line, i, head) || i >= line.size() || line[i] != u':') return std::nullopt;
    return static_cast<int>(track);
}

// A row of the sector map, "0. 6 .C..B..": the cells, one per track.
std::optional<Text> MapRow(Text line) {
    std::size_t i = 0;
    long long head = 0, sector = 0;
    if (!Number(line, i, head) || i >= line.size() || line[i] != u'.') return std::nullopt;
    ++i;
    SkipBlanks(line, i);
    if (!Number(line, i, sector) || i >= line.size() || line[i] != u' ') return std::nullopt;
    Text cells = line.substr(i + 1);
    while (!cells.empty() && cells.back() == u' ') cells.remove_suffix(1);
    if (cells.empty() || cells.find(u' ') != Text::npos) return std::nullopt;
    return cells;
}

// "Bad sectors: 12/936 (1%)": 12.
std::optional<long long> Count(Text line, Text key) {
    if (!line.starts_with(key)) return std::nullopt;
    std::size_t i = key.size();
    SkipBlanks(line, i);
    long long n = 0;
    if (!Number(line, i, n)) return std::nullopt;
    return n;
}

// "... 3072 bytes decoded": 3072.
std::optional<long long> Decoded(Text line) {
    const std::size_t at = line.find(kDecoded);
    if (at == Text::npos) return std::nullopt;
    std::size_t start = at;
    while (start > 0 && IsDigit(line[start - 1])) --start;
    if (start == at) return std::nullopt;
    long long n = 0;
    std::size_t i = start;
    Number(line, i, n);
    return n;
}

// A sector of the current release's list marked as failed: "20.0.6!".
bool HasFailedSector(Text line) {
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == u' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != u' ') ++i;
        const Text word = line.substr(start, i - start);
        if (word.size() < 2 || word.back() != kFailedSectorMark) continue;
        const Text sector = word.substr(0, word.size() - 1);
        bool numbers = IsDigit(sector.front()) && IsDigit(sector.back());
        for (char16_t c : sector) numbers = numbers && (IsDigit(c) || c == u'.');
        if (numbers && sector.find(u'.') != Text::npos) return true;
    }
    return false;
}

// Right-aligns the number to three characters: 5 gives "  5.", 21 gives " 21.", and 100 gives
// "100.".
std::u16string PaddedLabel(int track) {
    std::u16string n = U16(std::to_string(track));
    while (n.size() < 3) n.insert(n.begin(), u' ');
    return n + u".";
}

// The entry is created on a track's first problem and its label is set only then: the track's own
// line label if one was seen, otherwise the padded number (as for map columns of tracks that
// printed no lines).
TrackProblem& ProblemOf(LogFacts& f, int track, const std::map<int, std::u16string>& labels) {
    auto [it, added] = f.problems.try_emplace(track);
    if (added) {
        const auto label = labels.find(track);
        it->second.label = label != labels.end() ? label->second : PaddedLabel(track);
    }
    return it->second;
}

std::u16string Num(long long n) { return U16(std::to_string(n)); }

}  // namespace

// For "  0.0: ..." it returns "  0.".
std::u16string TrackLabel(std::u16string_view line) {
    const auto dot = line.find(u'.');
    return dot == std::u16string_view::npos ? std::u16string() : std::u16string(line.substr(0, dot + 1));
}

LogFacts ReadLogFacts(const std::vector<std::u16string>& log) {
    LogFacts f;
    std::map<int, std::u16string> labels;  // of the tracks' own lines
    int track = -1;                        // the track whose lines are being read, or -1
    bool inMap = false;
    std::vector<Text> mapRows;

    for (const std::u16string& text : log) {
        const Text line = text;
        // Map rows take lines until the first line that is not a row; that line is then handled
        // like any other.
        if (inMap) {
            if (auto cells = MapRow(line)) {
                mapRows.push_back(*cells);
                continue;
            }
            inMap = false;
        }
        if (line.starts_with(kMapHeader)) {
            inMap = true;
            f.sawMap = true;
            // Clears the track so that lines after the map are not counted as track lines.
            track = -1;
            continue;
        }
        // Echo lines are dropped before any other test, so a source path that looks like a track
        // or a count is never read as one.
        if (IsEcho(line)) continue;
        if (auto header = TrackHeader(line)) {
            track = *header;
            f.sawTrackLine = true;
            // try_emplace keeps the first label of each track. Current-release lines start with
            // "R", so TrackLabel would give "R 1."; they get the padded number "  1." instead.
            labels.try_emplace(track, line.starts_with(u"R") ? PaddedLabel(track) : TrackLabel(line));
        } else if (track < 0 || !Indented(line) || Contains(line, kMapRuler)) {
            track = -1;
            if (line.starts_with(kNoSectors)) f.noSectorsInOutput = true;
            if (auto n = Count(line, kGood)) f.goodSectors = n;
            if (auto n = Count(line, kMissing)) f.missingSectors = n;
            if (auto n = Count(line, kBad)) f.badSectors = n;
            continue;
        }
        // A line of the track.
        if (auto n = Decoded(line)) {
            f.sawDecodedLine = true;
            if (*n > 0) f.decodedAnything = true;
        }
        // The conflict mark is tested first, and fail only in the else branch. So the 2021 "Failed
        // to read sector 3 (conflicting data)" sets only conflict on its track.
        if (Contains(line, kConflictMark))
            ProblemOf(f, track, labels).conflict = true;
        else if (Contains(line, kFailMark) || HasFailedSector(line))
            ProblemOf(f, track, labels).fail = true;
    }

    // Every row is counted, whatever its head. Any cell other than "." or "C" is a fail, including
    // characters the map legend does not list. The collected views point into log, which outlives
    // this loop.
    for (Text cells : mapRows) {
        for (std::size_t t = 0; t < cells.size(); ++t) {
            if (cells[t] == kGoodSector) {
                f.mapHasGoodSector = true;
                continue;
            }
            TrackProblem& p = ProblemOf(f, static_cast<int>(t), labels);
            if (cells[t] == kConflictSector) p.conflict = true;
            else p.fail = true;  // "B" bad, "X" (or the current release's digit) missing
        }
    }
    return f;
}

std::vector<std::u16string> ResultLines(std::u16string_view diskName, std::u16string_view verdictLine,
                                        std::u16string_view elapsed) {
    // Three lines: a header naming the disk, the verdict, and the elapsed time.
    return {u"------------ RESULTS of disk " + std::u16string(diskName) + u" --------------------",
            std::u16string(verdictLine), u"Reading out done in " + std::u16string(elapsed) + u" (h:m:s)"};
}

LogReport AnalyseLog(const std::vector<std::u16string>& log, std::u16string_view diskName,
                     std::u16string_view elapsed, bool imageHoldsNoData) {
    const LogFacts f = ReadLogFacts(log);
    LogReport r;
    // The empty line that separates the report from the log.
    r.lines.emplace_back();

    // Any one of these gives NoData. The decoded test applies only when no map was seen.
    // goodSectors == 0 holds only when the reader printed the count, so "Good sectors: 0/936"
    // gives NoData even when tracks listed problems.
    const bool noData = imageHoldsNoData || f.noSectorsInOutput || (f.sawMap && !f.mapHasGoodSector) ||
                        (!f.sawMap && f.sawDecodedLine && !f.decodedAnything) || f.goodSectors == 0;
    const long long missing = f.missingSectors.value_or(0), bad = f.badSectors.value_or(0);
    std::u16string verdictLine;
    if (noData) {
        r.verdict = LogVerdict::NoData;
        verdictLine = kNoDataRead;
    } else if (!f.problems.empty()) {
        r.verdict = LogVerdict::Problems;
        r.lines.push_back(kSeparator);
        for (const auto& [track, p] : f.problems) {
            if (p.conflict) r.lines.push_back(u"Conflicts in Track " + p.label);
            if (p.fail) r.lines.push_back(u"Fails in Track " + p.label);
        }
        r.problemCount = static_cast<unsigned>(f.problems.size());
        verdictLine = u"In sum " + Num(r.problemCount) + u" Tracks made problems.";
    } else if (missing > 0 || bad > 0) {
        // Counted by the reader, but no track of the log shows them.
        r.verdict = LogVerdict::Problems;
        verdictLine = u"The reader counted " + Num(missing) + u" missing and " + Num(bad) + u" bad sectors.";
    } else {
        // The verdict stays at its default, Good.
        verdictLine = u"*** Great disk condition! No errors.";
    }
    r.lines.emplace_back();
    for (auto& l : ResultLines(diskName, verdictLine, elapsed)) r.lines.push_back(std::move(l));
    return r;
}

}  // namespace wp1
