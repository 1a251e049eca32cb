/*
 * Reads the reader's log sector by sector into SectorFacts through a line-driven Reader.
 * ReadSectorFacts splits the text into lines, and the Reader keeps the current track, whether it
 * is inside the map, the sector-list flags and the sectors listed so far. Track lines mark failed
 * and conflicting sectors and feed the sector list. EndTrack runs on each new track, on the map
 * header, on an unindented line and in Finish, and marks sectors the list left out as missing. Map
 * rows of head 0 mark each column's sector.
 */
#include "capture/SectorLog.h"

#include <set>
#include <vector>

#include "base/FileIo.h"
#include "capture/DiskNaming.h"

namespace wp1 {
namespace {

using Text = std::string_view;

constexpr Text kEchoes[] = {"Reading from:", "FL2: reading", "OPTION:"};
constexpr Text kFailed = "Failed to read sector ";
constexpr Text kConflictingData = "conflicting";
constexpr Text kCopies = "multiple conflicting copies of sector ";
constexpr Text kSectorList = "sectors:";
constexpr Text kMapHeader = "H.SS";
// Numbers in the log are small; longer digit runs are not the reader's.
constexpr std::size_t kMaxDigits = 6;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool Contains(Text line, Text what) { return line.find(what) != Text::npos; }

bool IsEcho(Text line) {
    for (Text e : kEchoes)
        if (Contains(line, e)) return true;
    return false;
}

bool Indented(Text line) { return !line.empty() && (line[0] == ' ' || line[0] == '\t'); }

void SkipBlanks(Text s, std::size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
}

bool Number(Text s, std::size_t& i, int& value) {
    const std::size_t start = i;
    value = 0;
    while (i < s.size() && IsDigit(s[i])) {
        // A seventh digit rejects the whole number rather than stopping at six: "1234567" fails,
        // while "123456" gives 123456.
        if (i - start >= kMaxDigits) return false;
        value = value * 10 + (s[i++] - '0');
    }
    return i > start;
}

// "  1.0: ..." (2021) or "R 1.0: ..." / "R21.0: ..." (current): the track.
std::optional<int> TrackHeader(Text line) {
    std::size_t i = 0;
    if (i < line.size() && line[i] == 'R') ++i;
    SkipBlanks(line, i);
    int track = 0, head = 0;
    if (!Number(line, i, track) || i >= line.size() || line[i] != '.') return std::nullopt;
    ++i;
    if (!Number(line, i, head) || i >= line.size() || line[i] != ':') return std::nullopt;
    return track;
}

// The sector number right after a key: "Failed to read sector 6 (...)": 6.
std::optional<int> SectorAfter(Text line, Text key) {
    const std::size_t at = line.find(key);
    if (at == Text::npos) return std::nullopt;
    std::size_t i = at + key.size();
    int sector = 0;
    if (!Number(line, i, sector)) return std::nullopt;
    return sector;
}

// "20.0.6" or "20.0.6!": track, head, sector and the mark of a bad sector.
struct ListedSector {
    int track = 0, head = 0, sector = 0;
    bool bad = false;
};

// "20.0.6!" gives track 20, head 0, sector 6, bad. "20.0", "20.0.6x" and a lone "!" are rejected,
// since each part must be a number and the last must end the word.
std::optional<ListedSector> ListToken(Text word) {
    ListedSector s;
    if (!word.empty() && word.back() == '!') {
        s.bad = true;
        word.remove_suffix(1);
    }
    std::size_t i = 0;
    if (!Number(word, i, s.track) || i >= word.size() || word[i++] != '.') return std::nullopt;
    if (!Number(word, i, s.head) || i >= word.size() || word[i++] != '.') return std::nullopt;
    if (!Number(word, i, s.sector) || i != word.size()) return std::nullopt;
    return s;
}

// The words of a sector list; nothing when one of them is not a sector.
std::optional<std::vector<ListedSector>> ListTokens(Text words) {
    std::vector<ListedSector> out;
    std::size_t i = 0;
    for (;;) {
        SkipBlanks(words, i);
        if (i >= words.size()) break;
        const std::size_t start = i;
        while (i < words.size() && words[i] != ' ' && words[i] != '\t') ++i;
        const auto s = ListToken(words.substr(start, i - start));
        if (!s) return std::nullopt;
        out.push_back(*s);
    }
    return out;
}

// A row of the sector map, "0. 6 .C..B..": head, sector and the cells.
struct MapRow {
    int head = 0, sector = 0;
    Text cells;
};

// Same form as the map rows of the log analysis, but it also keeps head and sector.
std::optional<MapRow> ReadMapRow(Text line) {
    MapRow row;
    std::size_t i = 0;
    if (!Number(line, i, row.head) || i >= line.size() || line[i] != '.') return std::nullopt;
    ++i;
    SkipBlanks(line, i);
    if (!Number(line, i, row.sector) || i >= line.size() || line[i] != ' ') return std::nullopt;
    row.cells = line.substr(i + 1);
    while (!row.cells.empty() && row.cells.back() == ' ') row.cells.remove_suffix(1);
    if (row.cells.empty() || row.cells.find(' ') != Text::npos) return std::nullopt;
    return row;
}

// An unknown character gives nothing, so that cell leaves its sector unmarked.
std::optional<SectorState> CellState(char c) {
    if (c == '.') return SectorState::Good;
    if (c == 'C') return SectorState::Conflict;
    if (c == 'B') return SectorState::Bad;
    if (c == 'X' || IsDigit(c)) return SectorState::Missing;
    return std::nullopt;
}

class Reader {
public:
    explicit Reader(int sectorsPerTrack) : sectorsPerTrack_(sectorsPerTrack) {}

    void Line(Text line) {
        if (inMap_) {
            if (auto row = ReadMapRow(line)) {
                // Only head-0 rows are used; column t is taken as track t and the row's number as
                // the sector.
                if (row->head == 0)
                    for (std::size_t t = 0; t < row->cells.size(); ++t)
                        if (auto s = CellState(row->cells[t]))
                            facts_.Mark({static_cast<int>(t), row->sector}, *s);
                return;
            }
            // The first line that is not a row ends the map and is then handled as an ordinary
            // line.
            inMap_ = false;
        }
        if (line.starts_with(kMapHeader)) {
            // Closing the open track first marks its unlisted sectors before the map starts.
            EndTrack();
            inMap_ = true;
            facts_.readerLog = true;
            return;
        }
        if (IsEcho(line)) return;
        if (auto track = TrackHeader(line)) {
            EndTrack();
            track_ = *track;
            facts_.readerLog = true;
            return;
        }
        // An unindented line, or any line with no open track, closes the track, so its missing
        // sectors are marked then.
        if (track_ < 0 || !Indented(line)) {
            EndTrack();
            return;
        }
        TrackLine(line);
    }

    SectorFacts Finish() {
        EndTrack();
        return std::move(facts_);
    }

private:
    void TrackLine(Text line) {
        if (auto s = SectorAfter(line, kFailed))
            facts_.Mark({track_, *s}, Contains(line, kConflictingData) ? SectorState::Conflict : SectorState::Bad);
        if (auto s = SectorAfter(line, kCopies)) facts_.Mark({track_, *s}, SectorState::Conflict);

        std::size_t i = 0;
        SkipBlanks(line, i);
        Text rest = line.substr(i);
        // The list starts at an indented "sectors:" and may continue on later indented lines. The
        // first line that is not made only of sector words ends it, but a "sectors:" line with
        // nothing after it keeps it open.
        if (rest.starts_with(kSectorList)) {
            inList_ = true;
            sawList_ = true;
            rest.remove_prefix(kSectorList.size());
        } else if (!inList_) {
            return;
        }
        const auto sectors = ListTokens(rest);
        if (!sectors) {
            inList_ = false;  // the list has ended
            return;
        }
        for (const ListedSector& s : *sectors) {
            // Words of other heads are skipped. The word's own track number is used, not the open
            // track's.
            if (s.head != 0) continue;
            listed_.insert({s.track, s.sector});
            facts_.Mark({s.track, s.sector}, s.bad ? SectorState::Bad : SectorState::Good);
        }
    }

    // A track whose sector list was read: the sectors it left out were not found.
    void EndTrack() {
        if (track_ >= 0 && sawList_)
            for (int s = 0; s < sectorsPerTrack_; ++s)
                if (!listed_.count({track_, s})) facts_.Mark({track_, s}, SectorState::Missing);
        track_ = -1;
        inList_ = sawList_ = false;
        listed_.clear();
    }

    int sectorsPerTrack_;
    SectorFacts facts_;
    int track_ = -1;
    bool inMap_ = false;
    bool inList_ = false, sawList_ = false;
    std::set<SectorAddress> listed_;
};

}  // namespace

// Splits at "\n" and drops a trailing "\r". A last line without a newline is still read, and text
// ending in "\n" yields no extra empty line because the loop stops when from reaches the end.
SectorFacts ReadSectorFacts(std::string_view log, const DiskGeometry& geometry) {
    Reader reader(geometry.sectorsPerTrack);
    std::size_t from = 0;
    while (from < log.size()) {
        std::size_t to = log.find('\n', from);
        if (to == Text::npos) to = log.size();
        Text line = log.substr(from, to - from);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        reader.Line(line);
        from = to + 1;
    }
    return reader.Finish();
}

LoadedSectorLog LoadSectorLog(const std::filesystem::path& file, const DiskGeometry& geometry) {
    LoadedSectorLog loaded;
    const FileRead read = ReadWholeFile(file);
    if (!read.opened || !read.message.empty()) {
        loaded.error = PathMessage(file, read.message);
        return loaded;
    }
    // The file's bytes are taken as text as they are, with no decoding.
    const std::string text(read.bytes.begin(), read.bytes.end());
    loaded.facts = ReadSectorFacts(text, geometry);
    return loaded;
}

// Replaces the extension, so "disk.img" gives "disk.log".
std::filesystem::path LogBeside(const std::filesystem::path& image) {
    std::filesystem::path log = image;
    log.replace_extension(std::filesystem::path(std::u16string(kLogExt)));
    return log;
}

}  // namespace wp1
