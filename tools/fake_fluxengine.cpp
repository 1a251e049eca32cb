// fake_fluxengine: a stand-in for the flux reader, for tests and for trying
// the capture page without a drive.
//
// It takes both command forms the program writes:
//   fake_fluxengine read brother -s :d=1 -o NAME.img [--write-svg PATH] [options]
//   fake_fluxengine read -c brother --240 -s drive:1 -o NAME.img [options]
// and prints its log (standard output, flushed line by line) the way the
// release of that form does, as seen in real logs (tests/data/reader-logs):
//   2021:    "  0.0: 199.999 ms in 52219 bytes", indented lines with the
//            problems ("Failed to read sector 6 (bad checksum); "), tracks 78
//            to 81 empty, the sector map, the three counts, "writing 78 tracks".
//   current: "OPTION:" lines, blocks "R 0.0: 199 ms in 52219 bytes" with a
//            sector list where a bad sector carries "!", the sector map (a
//            missing sector shows as "2" and counts as good), "IMG: wrote ...".
// A further "-s FILE" names a flux file to read instead of the drive; it is
// echoed ("Reading from: FILE:d=1:s=0:t=0-81", "FL2: reading FILE") and must
// exist. Errors go to standard error as one line, with exit status 1 and no
// image, in the texts the real releases use.
//
// Switches (environment, or the options --fake-mode M / --fake-delay-ms N):
//   FAKEFLUX_MODE      good (default) | conflicts | fail | damaged | blank | slow
//                      | noimage | nolog
//                      conflicts: conflicting copies of sectors 3 and 7 in
//                                 track 10, a bad sector 8 in track 40
//                      fail:      tracks 70-77 unreadable, image cut after track 69
//                      damaged:   as the real damaged sample: conflicts in track
//                                 1, one sector missing in track 10, five missing
//                                 and one bad in track 20
//                      blank:     no data at all (2021: an empty image; current:
//                                 an image of zero bytes)
//                      slow:      200 ms a track (about 16 s)
//                      noimage:   ends with an error and no image
//                      nolog:     writes the image but removes its log
//   FAKEFLUX_RELEASE   2021 | current: understand only that release's command
//                      form (default: both)
//   FAKEFLUX_DELAY_MS  pause after each track
//   FAKEFLUX_IMAGE     image to hand out instead of a sample from samples/
//   FAKEFLUX_ARGS_OUT  file to receive the process id, the working folder and
//                      each argument, one a line
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/ImageBuilder.h"
#include "support/StreamBuilder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTracks = 78;
constexpr int kReadTracks = 82;  // the 2021 release reads tracks 0-81
constexpr int kSectorsPerTrack = 12;
constexpr std::size_t kSectorSize = 256;
constexpr std::size_t kTrackBytes = kSectorsPerTrack * kSectorSize;
constexpr int kExitError = 1;
constexpr int kSlowDelayMs = 200;
constexpr int kFirstFailedTrack = 70;  // "fail": this track and all after it

enum class Mode { Good, Conflicts, Fail, Damaged, Blank, Slow, NoImage, NoLog };
enum class Release { Classic2021, Current };

struct Request {
    Release release = Release::Classic2021;
    std::string output;
    std::optional<std::string> svg;
    std::string source;  // a flux file, or empty for the drive
    Mode mode = Mode::Good;
    int delayMs = 0;
};

struct Failure {
    std::string text;
    bool plain = false;  // printed as it is, without "Error: "
};

void Line(const std::string& text) {
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::optional<Mode> ParseMode(const std::string& m) {
    if (m == "good") return Mode::Good;
    if (m == "conflicts") return Mode::Conflicts;
    if (m == "fail") return Mode::Fail;
    if (m == "damaged") return Mode::Damaged;
    if (m == "blank") return Mode::Blank;
    if (m == "slow") return Mode::Slow;
    if (m == "noimage") return Mode::NoImage;
    if (m == "nolog") return Mode::NoLog;
    return std::nullopt;
}

Mode ModeFrom(const std::string& m) {
    if (auto mode = ParseMode(m)) return *mode;
    throw Failure{"unknown fake mode '" + m + "'"};
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Both command forms: the profile as a word (2021) or after -c with --240
// (current, which knows no --write-svg). The first -s is the form's drive,
// a later one a flux file.
Request Parse(const std::vector<std::string>& a) {
    if (a.empty() || a[0] != "read") throw Failure{"expected 'read'"};
    Request r;
    if (!Env("FAKEFLUX_MODE").empty()) r.mode = ModeFrom(Env("FAKEFLUX_MODE"));
    if (!Env("FAKEFLUX_DELAY_MS").empty()) r.delayMs = std::atoi(Env("FAKEFLUX_DELAY_MS").c_str());
    const std::string only = Env("FAKEFLUX_RELEASE");
    std::string profile, drive;
    bool current = false, has240 = false;
    for (std::size_t i = 1; i < a.size(); ++i) {
        auto value = [&]() -> std::string {
            if (i + 1 >= a.size()) throw Failure{"option '" + a[i] + "' needs a value"};
            return a[++i];
        };
        const std::string& w = a[i];
        if (w == "-o") r.output = value();
        else if (w == "-s") (drive.empty() ? drive : r.source) = value();
        else if (w == "-c") { profile = value(); current = true; }
        else if (w == "--240") has240 = true;
        else if (w == "--write-svg") r.svg = value();
        else if (w == "--fake-mode") r.mode = ModeFrom(value());
        else if (w == "--fake-delay-ms") r.delayMs = std::atoi(value().c_str());
        else if (!w.empty() && w[0] != '-' && profile.empty()) profile = w;
        // Any other option or value is accepted and ignored, as further
        // reader parameters typed into the settings would be.
    }
    // What each release says to the other's command form.
    if (only == "2021" && current) throw Failure{"fluxengine: unrecognised format (try --help)", true};
    if (only == "current" && !current) throw Failure{"unrecognised flux filename '" + drive + "'"};
    r.release = current ? Release::Current : Release::Classic2021;
    if (profile != "brother") throw Failure{"unknown profile '" + profile + "'"};
    if (current) {
        if (!has240) throw Failure{"the brother profile needs --240 or --120"};
        if (r.svg) throw Failure{"unrecognised option '--write-svg'"};
        if (drive != "drive:1") throw Failure{"unknown source '" + drive + "'"};
    } else if (drive != ":d=1") {
        throw Failure{"unknown source '" + drive + "'"};
    }
    if (r.output.empty()) throw Failure{"no output file given (-o)"};
    if (!current && r.output.find(':') != std::string::npos)
        throw Failure{"invalid data modifier syntax '" + r.output.substr(r.output.find(':') + 1) + "'"};
    if (r.mode == Mode::Slow && r.delayMs == 0) r.delayMs = kSlowDelayMs;
    return r;
}

void RecordArguments(const std::vector<std::string>& args) {
    const std::string out = Env("FAKEFLUX_ARGS_OUT");
    if (out.empty()) return;
    std::ofstream f(out, std::ios::binary);
    f << ::getpid() << "\n" << fs::current_path().string() << "\n";
    for (const auto& a : args) f << a << "\n";
}

std::vector<std::uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw Failure{"cannot read image '" + p.string() + "'"};
    return {std::istreambuf_iterator<char>(in), {}};
}

// The largest sample image of the source tree (the first by name among
// equals): the others are cut-off or damaged on purpose.
std::optional<fs::path> SampleImage() {
    const fs::path samples = fs::path(WP1_SOURCE_DIR) / "samples";
    std::error_code ec;
    std::optional<fs::path> best;
    std::uintmax_t bestSize = 0;
    for (const auto& e : fs::directory_iterator(samples, ec)) {
        if (e.path().extension() != ".img") continue;
        const std::uintmax_t size = fs::file_size(e.path(), ec);
        if (ec) continue;
        if (!best || size > bestSize || (size == bestSize && e.path() < *best)) {
            best = e.path();
            bestSize = size;
        }
    }
    return best;
}

// The disk's bytes: FAKEFLUX_IMAGE as it is; else a sample image filled up
// to a whole disk, as the reader writes every track; else a disk with one
// short document.
std::vector<std::uint8_t> DiskBytes() {
    if (!Env("FAKEFLUX_IMAGE").empty()) return ReadAll(Env("FAKEFLUX_IMAGE"));
    if (auto sample = SampleImage()) {
        std::vector<std::uint8_t> bytes = ReadAll(*sample);
        if (bytes.size() < kTracks * kTrackBytes) bytes.resize(kTracks * kTrackBytes, 0);
        return bytes;
    }

    wp1::test::ImageBuilder img(kTracks * kSectorsPerTrack);
    img.AddDocument(u"FAKEDISK", wp1::test::StreamBuilder().Text(u"Read by the stand-in flux reader.").End().Data());
    img.EndDirectory();
    return img.Build();
}

enum class Sector { Good, Conflict, Bad, Missing };
using TrackSectors = std::array<Sector, kSectorsPerTrack>;

// The state of every sector of the disk in a mode.
std::vector<TrackSectors> Disk(Mode mode) {
    TrackSectors good;
    good.fill(Sector::Good);
    std::vector<TrackSectors> disk(kTracks, good);
    switch (mode) {
    case Mode::Conflicts:
        disk[10][3] = disk[10][7] = Sector::Conflict;
        disk[40][8] = Sector::Bad;
        break;
    case Mode::Fail:
        for (int t = kFirstFailedTrack; t < kTracks; ++t) disk[t].fill(Sector::Missing);
        break;
    case Mode::Damaged:
        for (int s = 1; s < kSectorsPerTrack; ++s) disk[1][s] = Sector::Conflict;
        disk[10][1] = Sector::Missing;
        for (int s : {2, 4, 7, 9, 11}) disk[20][s] = Sector::Missing;
        disk[20][6] = Sector::Bad;
        break;
    case Mode::Blank:
        for (auto& t : disk) t.fill(Sector::Missing);
        break;
    default:
        break;
    }
    return disk;
}

int Found(const TrackSectors& t) {
    return static_cast<int>(std::count_if(t.begin(), t.end(), [](Sector s) { return s != Sector::Missing; }));
}

bool AllGood(const TrackSectors& t) {
    return std::all_of(t.begin(), t.end(), [](Sector s) { return s == Sector::Good; });
}

std::string Percent(int n, int total) { return " (" + std::to_string(n * 100 / total) + "%)"; }

void Pause(const Request& r) {
    if (r.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(r.delayMs));
}

// The sector map: one row per sector, one column per track.
void PrintMap(const std::vector<TrackSectors>& disk, char missing) {
    for (int s = 0; s < kSectorsPerTrack; ++s) {
        char head[16];
        std::snprintf(head, sizeof head, "0.%2d ", s);
        std::string row = head;
        for (const auto& t : disk) {
            const char cells[] = {'.', 'C', 'B', missing};
            row.push_back(cells[static_cast<int>(t[s])]);
        }
        Line(row);
    }
}

void Print2021Track(int t, const TrackSectors* sectors) {
    char text[96];
    const int found = sectors ? Found(*sectors) : 0;
    if (!sectors) std::snprintf(text, sizeof text, "%3d.0: 0 ms in 0 bytes", t);
    else std::snprintf(text, sizeof text, "%3d.0: %s ms in 52219 bytes", t, found ? "199.999" : "273");
    Line(text);
    if (found == 0) {
        Line("       0 records, 0 sectors; ");
        Line("       0 bytes decoded.");
        return;
    }
    Line("       " + std::to_string(2 * found) + " records, " + std::to_string(found) +
         " sectors; 3.83us clock (261kHz); ");
    for (int s = 0; s < kSectorsPerTrack; ++s)
        if ((*sectors)[s] == Sector::Conflict)
            Line("       multiple conflicting copies of sector " + std::to_string(s) + " seen; ");
    for (int s = 0; s < kSectorsPerTrack; ++s) {
        if ((*sectors)[s] == Sector::Conflict)
            Line("       Failed to read sector " + std::to_string(s) + " (conflicting data); ");
        if ((*sectors)[s] == Sector::Bad) Line("       Failed to read sector " + std::to_string(s) + " (bad checksum); ");
    }
    Line("       logical track " + std::to_string(t) + ".0; " + std::to_string(found * kSectorSize) +
         " bytes decoded.");
}

void PrintCurrentTrack(int t, const TrackSectors& sectors) {
    const int found = Found(sectors);
    char text[96];
    std::snprintf(text, sizeof text, "R%2d.0: %s ms in 52219 bytes", t, found ? "199" : "273");
    Line(text);
    if (!AllGood(sectors)) Line("       no more data; giving up");
    if (found == 0) {
        Line("       0 raw records, 0 raw sectors");
        Line("       sectors:");
        Line("       0 bytes decoded");
        return;
    }
    Line("       " + std::to_string(2 * found) + " raw records, " + std::to_string(found) +
         " raw sectors; 3.83us clock (261kHz)");
    // Conflicting sectors were seen twice; a bad one carries "!".
    std::vector<std::string> list;
    for (int copy = 0; copy < 2; ++copy)
        for (int s = 0; s < kSectorsPerTrack; ++s) {
            const Sector state = sectors[s];
            if (state == Sector::Missing || (copy == 1 && state != Sector::Conflict)) continue;
            list.push_back(std::to_string(t) + ".0." + std::to_string(s) + (state == Sector::Bad ? "!" : ""));
        }
    std::string line = "       sectors:";
    for (const auto& entry : list) {
        if (line.size() + 1 + entry.size() > 78) {
            Line(line + " ");
            line = "      ";
        }
        line += " " + entry;
    }
    Line(line);
    Line("       " + std::to_string(found * static_cast<int>(kSectorSize)) + " bytes decoded");
}

void WriteSvg(const std::string& path, const std::vector<TrackSectors>& disk) {
    std::ofstream svg(path, std::ios::binary);
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"120\">\n";
    for (int t = 0; t < kTracks; ++t) {
        const char* colour = Found(disk[t]) < kSectorsPerTrack ? "red" : (AllGood(disk[t]) ? "green" : "orange");
        svg << "  <rect x=\"" << t * 10 << "\" y=\"10\" width=\"9\" height=\"100\" fill=\"" << colour << "\"/>\n";
    }
    svg << "</svg>\n";
    if (!svg) throw Failure{"cannot write '" + path + "'"};
}

// "nolog": the log is the file behind standard output; take it away.
void RemoveLog() {
    std::error_code ec;
    const fs::path target = fs::read_symlink("/proc/self/fd/1", ec);
    if (!ec && fs::is_regular_file(target, ec)) fs::remove(target, ec);
}

void WriteImage(const Request& r) {
    std::vector<std::uint8_t> disk;
    if (r.mode == Mode::Blank) {
        // The 2021 release writes no sector at all; the current one pads
        // every missing sector with zero bytes.
        if (r.release == Release::Current) disk.assign(kTracks * kTrackBytes, 0);
    } else {
        disk = DiskBytes();
        if (r.mode == Mode::Fail) disk.resize(std::min(disk.size(), kFirstFailedTrack * kTrackBytes));
    }
    std::ofstream img(r.output, std::ios::binary);
    img.write(reinterpret_cast<const char*>(disk.data()), static_cast<std::streamsize>(disk.size()));
    img.close();
    if (!img) throw Failure{"cannot write '" + r.output + "'"};
}

std::string Count(const char* what, int n, int total) {
    return std::string(what) + " sectors: " + std::to_string(n) + "/" + std::to_string(total) + Percent(n, total);
}

int Read2021(const Request& r, const std::vector<TrackSectors>& disk, bool talk) {
    const std::string from = r.source.empty() ? std::string("drive:1") : r.source;
    if (talk) Line("Reading from: " + from + ":d=1:s=0:t=0-81");
    if (!r.source.empty() && !fs::exists(r.source)) throw Failure{"failed: unable to open database file"};
    if (r.mode == Mode::NoImage) throw Failure{"no disk in drive (index pulse not found)"};
    for (int t = 0; t < kReadTracks; ++t) {
        if (talk) Print2021Track(t, t < kTracks ? &disk[t] : nullptr);
        Pause(r);
    }
    if (r.svg) {
        if (talk) Line("writing visualisation");
        WriteSvg(*r.svg, disk);
    }
    if (talk) {
        Line("Autodetecting output geometry");
        Line("H.SS Tracks --->");
    }
    int good = 0, missing = 0, bad = 0;
    for (const auto& t : disk)
        for (Sector s : t) ++(s == Sector::Good ? good : s == Sector::Missing ? missing : bad);
    const int total = kTracks * kSectorsPerTrack;
    if (talk && good + bad == 0) {
        Line("No sectors in output; skipping analysis");
        Line("writing 0 tracks, 0 heads, 0 sectors, 0 bytes per sector, 0 kB total");
    } else if (talk) {
        PrintMap(disk, 'X');
        Line(Count("Good", good, total));
        Line(Count("Missing", missing, total));
        Line(Count("Bad", bad, total));
        Line("writing 78 tracks, 1 heads, 12 sectors, 256 bytes per sector, 234 kB total");
    }
    WriteImage(r);
    return 0;
}

int ReadCurrent(const Request& r, const std::vector<TrackSectors>& disk, bool talk) {
    if (talk) {
        Line("");
        Line("       OPTION: 240kB 3.5\" 78-track SS GCR");
        Line("       OPTION: 80 track drive");
        Line("       OPTION: Autodetect from hardware");
        Line("       OPTION: PC drive interface");
        if (!r.source.empty()) Line("       FL2: reading " + r.source);
    }
    if (!r.source.empty() && !fs::exists(r.source))
        throw Failure{"cannot open input file '" + r.source + "': No such file or directory"};
    if (r.mode == Mode::NoImage) throw Failure{"no disk in drive (index pulse not found)"};
    for (int t = 0; t < kTracks; ++t) {
        if (talk && t > 0) Line("");
        if (talk) PrintCurrentTrack(t, disk[t]);
        Pause(r);
    }
    // This release counts a missing sector as good.
    int good = 0, bad = 0;
    for (const auto& t : disk)
        for (Sector s : t) ++(s == Sector::Good || s == Sector::Missing ? good : bad);
    const int total = kTracks * kSectorsPerTrack;
    if (talk) {
        std::string ruler = "     Tracks -> ", numbers = "H.SS ";
        // The ruler runs on to the drive's 80 tracks.
        for (int t = 10; t < 80; ++t) ruler.push_back(t % 10 == 0 ? static_cast<char>('0' + t / 10) : ' ');
        for (int t = 0; t < kTracks; ++t) numbers.push_back(static_cast<char>('0' + t % 10));
        Line(ruler);
        Line(numbers);
        PrintMap(disk, '2');
        Line(Count("Good", good, total));
        Line(Count("Missing", 0, total));
        Line(Count("Bad", bad, total));
        Line("");
        Line("       IMG: wrote 78 tracks, 1 sides, 234 kB total to " + r.output);
    }
    WriteImage(r);
    return 0;
}

int Read(const Request& r) {
    if (r.mode == Mode::NoLog) RemoveLog();
    const bool talk = r.mode != Mode::NoLog;
    const std::vector<TrackSectors> disk = Disk(r.mode);
    return r.release == Release::Current ? ReadCurrent(r, disk, talk) : Read2021(r, disk, talk);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    RecordArguments(args);
    try {
        return Read(Parse(args));
    } catch (const Failure& f) {
        std::fprintf(stderr, "%s%s\n", f.plain ? "" : "Error: ", f.text.c_str());
        return kExitError;
    }
}
