// The flux reader's log read sector by sector: which sectors of which track
// it could not read whole. The per-track analysis of a capture
// (LogAnalysis.h) says which tracks made problems; this says which sectors,
// so that a bad sector can be traced to the blocks and documents it holds.
//
// Read from both releases of the reader:
//   2021:    "Failed to read sector S (bad checksum); " - bad;
//            "Failed to read sector S (conflicting data); " and
//            "multiple conflicting copies of sector S seen; " - conflicting;
//            each in the indented lines of the track "  T.0: ...".
//   current: the track's sector list "sectors: T.0.S T.0.S! ...", where "!"
//            marks a bad sector and a sector left out was not found.
//   both:    the sector map at the end ("H.SS" header, rows "0. S cells", a
//            column per track: "." good, "C" conflicting, "B" bad, "X" or a
//            digit missing).
// A sector is good when the map or a sector list says so; one that no line
// names stays unknown (the 2021 release names its missing sectors only in
// the map, and a read of a blank disk prints no map rows at all).
// Lines that echo the reader's source ("Reading from: ...", "FL2: reading
// ...", "OPTION: ...") and every line not of these forms are ignored. A text
// that is not the reader's log gives no facts; it is never an error.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/DiskGeometry.h"
#include "base/SectorFacts.h"

namespace wp1 {

// geometry: how many sectors a track holds, for the sectors that the
// current release's list leaves out.
SectorFacts ReadSectorFacts(std::string_view log, const DiskGeometry& geometry = kWp1Geometry);

// The facts of a log file, or the reason it could not be read ("PATH: ...").
struct LoadedSectorLog {
    std::optional<SectorFacts> facts;
    std::string error;
};
LoadedSectorLog LoadSectorLog(const std::filesystem::path& file, const DiskGeometry& geometry = kWp1Geometry);

// The log a capture writes beside its image: NAME.log for NAME.img.
std::filesystem::path LogBeside(const std::filesystem::path& image);

}  // namespace wp1
