// fake_fluxengine: a stand-in for the flux reader, for tests and for trying
// the capture page without a drive.
//
// It takes both command forms the program writes:
//   fake_fluxengine read brother -s :d=1 -o NAME.img [--write-svg PATH] [options]
//   fake_fluxengine read -c brother --240 -s drive:1 -o NAME.img [options]
// and behaves like the reader: progress on stdout, flushed line by line, one
// track line per track ("  0.0: ...") with indented continuation lines for
// problems, three summary lines, the SVG picture, then the image written in
// one go; errors as one "Error: ..." line on stderr with exit status 1.
//
// Switches (environment, or the options --fake-mode M / --fake-delay-ms N):
//   FAKEFLUX_MODE      good (default) | conflicts | fail | slow | noimage | nolog
//                      conflicts: two conflict lines in track 10, a failed
//                                 sector in track 40
//                      fail:      tracks 70-77 unreadable, image cut after track 69
//                      slow:      200 ms a track (about 16 s)
//                      noimage:   ends with an error and no image
//                      nolog:     writes the image but removes its log
//   FAKEFLUX_DELAY_MS  pause after each track
//   FAKEFLUX_IMAGE     image to hand out instead of a sample from samples/
//   FAKEFLUX_ARGS_OUT  file to receive the process id, the working folder and
//                      each argument, one a line
#include <algorithm>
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
constexpr int kSectorsPerTrack = 12;
constexpr std::size_t kSectorSize = 256;
constexpr std::size_t kTrackBytes = kSectorsPerTrack * kSectorSize;
constexpr int kExitError = 1;
constexpr int kSlowDelayMs = 200;
constexpr int kFirstFailedTrack = 70;  // "fail": this track and all after it

enum class Mode { Good, Conflicts, Fail, Slow, NoImage, NoLog };

struct Request {
    std::string output;
    std::optional<std::string> svg;
    Mode mode = Mode::Good;
    int delayMs = 0;
};

struct Failure {
    std::string text;
};

void Line(const std::string& text) {
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::optional<Mode> ParseMode(const std::string& m) {
    if (m == "good") return Mode::Good;
    if (m == "conflicts") return Mode::Conflicts;
    if (m == "fail") return Mode::Fail;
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

// Both command forms: the profile as a word (older releases) or after -c with
// --240 (current releases, which know no --write-svg).
Request Parse(const std::vector<std::string>& a) {
    if (a.empty() || a[0] != "read") throw Failure{"expected 'read'"};
    Request r;
    if (!Env("FAKEFLUX_MODE").empty()) r.mode = ModeFrom(Env("FAKEFLUX_MODE"));
    if (!Env("FAKEFLUX_DELAY_MS").empty()) r.delayMs = std::atoi(Env("FAKEFLUX_DELAY_MS").c_str());
    std::string profile, source;
    bool current = false, has240 = false;
    for (std::size_t i = 1; i < a.size(); ++i) {
        auto value = [&]() -> std::string {
            if (i + 1 >= a.size()) throw Failure{"option '" + a[i] + "' needs a value"};
            return a[++i];
        };
        const std::string& w = a[i];
        if (w == "-o") r.output = value();
        else if (w == "-s") source = value();
        else if (w == "-c") { profile = value(); current = true; }
        else if (w == "--240") has240 = true;
        else if (w == "--write-svg") r.svg = value();
        else if (w == "--fake-mode") r.mode = ModeFrom(value());
        else if (w == "--fake-delay-ms") r.delayMs = std::atoi(value().c_str());
        else if (!w.empty() && w[0] != '-' && profile.empty()) profile = w;
        // Any other option or value is accepted and ignored, as further
        // reader parameters typed into the settings would be.
    }
    if (profile != "brother") throw Failure{"unknown profile '" + profile + "'"};
    if (current) {
        if (!has240) throw Failure{"the brother profile needs --240 or --120"};
        if (r.svg) throw Failure{"unrecognised option '--write-svg'"};
        if (source != "drive:1") throw Failure{"unknown source '" + source + "'"};
    } else if (source != ":d=1") {
        throw Failure{"unknown source '" + source + "'"};
    }
    if (r.output.empty()) throw Failure{"no output file given (-o)"};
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
    const fs::path samples = fs::path(__FILE__).parent_path().parent_path() / "samples";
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

struct TrackReport {
    std::vector<std::string> lines;
    int bad = 0, missing = 0;
};

TrackReport Track(int t, Mode mode) {
    TrackReport r;
    if (mode == Mode::Conflicts && t == 10) {
        r.lines = {"       multiple conflicting copies of sector 3 seen; ",
                   "       multiple conflicting copies of sector 7 seen; "};
    } else if (mode == Mode::Conflicts && t == 40) {
        r.lines = {"       Failed to read sector 8 (bad checksum); "};
        r.bad = 1;
    } else if (mode == Mode::Fail && t >= kFirstFailedTrack) {
        for (int s = 0; s < kSectorsPerTrack; ++s)
            r.lines.push_back("       Failed to read sector " + std::to_string(s) + " (no sector found); ");
        r.missing = kSectorsPerTrack;
    }
    return r;
}

void WriteSvg(const std::string& path, Mode mode) {
    std::ofstream svg(path, std::ios::binary);
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"120\">\n";
    for (int t = 0; t < kTracks; ++t) {
        const TrackReport r = Track(t, mode);
        const char* colour = r.missing ? "red" : (r.lines.empty() ? "green" : "orange");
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

int Read(const Request& r) {
    if (r.mode == Mode::NoLog) RemoveLog();
    const bool talk = r.mode != Mode::NoLog;
    if (talk) Line("Reading from: drive:1");
    if (r.mode == Mode::NoImage) throw Failure{"no disk in drive (index pulse not found)"};

    int bad = 0, missing = 0;
    char text[80];
    for (int t = 0; t < kTracks; ++t) {
        const TrackReport tr = Track(t, r.mode);
        std::snprintf(text, sizeof text, "%3d.0: 199.999 ms in %d bytes", t, 52219 + t);
        if (talk) Line(text);
        for (const auto& l : tr.lines)
            if (talk) Line(l);
        bad += tr.bad;
        missing += tr.missing;
        if (r.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(r.delayMs));
    }
    const int total = kTracks * kSectorsPerTrack;
    const int good = total - bad - missing;
    if (talk) {
        Line("Good sectors: " + std::to_string(good) + "/" + std::to_string(total) + " (" +
             std::to_string(good * 100 / total) + "%)");
        Line("Missing sectors: " + std::to_string(missing) + "/" + std::to_string(total));
        Line("Bad sectors: " + std::to_string(bad) + "/" + std::to_string(total));
    }

    if (r.svg) WriteSvg(*r.svg, r.mode);
    std::vector<std::uint8_t> disk = DiskBytes();
    if (r.mode == Mode::Fail) disk.resize(std::min(disk.size(), kFirstFailedTrack * kTrackBytes));
    std::ofstream img(r.output, std::ios::binary);
    img.write(reinterpret_cast<const char*>(disk.data()), static_cast<std::streamsize>(disk.size()));
    img.close();
    if (!img) throw Failure{"cannot write '" + r.output + "'"};
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    RecordArguments(args);
    try {
        return Read(Parse(args));
    } catch (const Failure& f) {
        std::fprintf(stderr, "Error: %s\n", f.text.c_str());
        return kExitError;
    }
}
