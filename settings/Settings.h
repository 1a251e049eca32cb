// The settings that survive from one run of the program to the next.
//
// "typcon.ini" beside the program holds nine plain lines in a fixed order:
//   1 folder shown by the file browser      6 flux reader's executable
//   2 own overprint definitions (comma text) 7 capture folder
//   3 font of daisywheel slot 10             8 location for converted floppies
//   4 font of slot 12                        9 further flux reader parameters
//   5 font of slot 15
// Lines end with CR LF. The file is Windows-1252 unless it starts with a
// byte-order mark (UTF-8, UTF-16 LE or BE); a marked file is written back in
// the encoding it was read in.
//
// The flux reader's command form and the window's other choices (show blanks
// and spaces, the screen font, the Tools panel's type boxes, the capture
// counter) are kept in a second small file beside it ("typcon-capture.ini",
// UTF-8 key=value lines) so the nine lines stay as they are. Keys the file
// lacks keep their values; unknown keys are ignored.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextFile.h"
#include "capture/FluxCommandForm.h"

namespace wp1 {

struct Settings {
    // Line 1. Apply it to the file browser only if the folder exists (the
    // caller checks; an empty value never exists).
    std::filesystem::path folder;
    // Line 2: the lines of the "Own defs:" box.
    std::vector<std::u16string> ownDefinitions;
    // Lines 3-5: font names of the daisywheel slots.
    std::u16string f10 = u"Lucida Sans Typewriter";
    std::u16string f12 = u"LM Mono 10";
    std::u16string f15 = u"LM Mono Light Cond 10";
    // Lines 6-9: texts of readerProgram, captureFolder, convertFolder, readerOptions.
    std::u16string fluxexe = u"Z:\\WP1\\fluxengine.exe";
    std::u16string FluxOut = u"Images";
    std::u16string fluxConv = u"Z:\\WP1\\Disks";
    std::u16string fluxOptions;

    // The encoding typcon.ini was read in; the next write uses it again.
    IniEncoding encoding = IniEncoding::Cp1252;

    // Kept in the second file (CaptureIniPath).
    FluxCommandForm fluxCommandForm = FluxCommandForm::Classic2021;
    struct WindowChoices {
        bool showBlanks = false;
        bool showSpaces = false;
        int screenFont = 0;          // item of "Font for screen view", 0 to 3
        bool toRtf = false;          // the Tools panel's four type boxes
        bool toRtfFloat = false;
        bool toText = false;
        bool toTextFloat = false;
        long long captureCounter = 1;  // the number the next capture gets
    } window;
};

// The settings of a first start: folder = the program folder, the 21 default
// overprint definitions, the font and flux reader defaults. On Windows the
// reader is Z:\WP1\fluxengine.exe and converted disks go to Z:\WP1\Disks;
// elsewhere the reader is DefaultReaderProgram and disks go to ~/WP1/Disks.
Settings DefaultSettings(const std::filesystem::path& programFolder);

// The flux reader when no setting names one: "fluxengine" ("fluxengine.exe"
// on Windows) found on PATH, else beside the program in programFolder; its
// bare name when neither has it.
std::u16string DefaultReaderProgram(const std::filesystem::path& programFolder);

// A settings file that exists but cannot be read, or cannot be written. The
// message names the file and gives the system's reason.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "typcon.ini" in the given folder.
std::filesystem::path IniPath(const std::filesystem::path& programFolder);
// The second file, beside the given typcon.ini.
std::filesystem::path CaptureIniPath(const std::filesystem::path& iniPath);

// Reads typcon.ini (and the second file beside it, when present) into s.
// Returns false, leaving s untouched, when typcon.ini does not exist. Each line
// the file lacks leaves its value as it was; lines 6-9 are read only when the
// file has more than five lines. Throws SettingsError when a file exists but
// cannot be read (when only the second file fails, the nine values are
// already in s).
bool ReadIni(const std::filesystem::path& iniPath, Settings& s);

// Writes all nine lines (and the second file). Each file is written to a
// temporary file beside it and then renamed over the old one, so a failed
// write leaves the old settings as they were. Throws SettingsError.
void WriteIni(const std::filesystem::path& iniPath, const Settings& s);

// The comma text of line 2, both ways.
std::u16string OwnDefinitionsToCommaText(const std::vector<std::u16string>& lines);
std::vector<std::u16string> CommaTextToOwnDefinitions(std::u16string_view text);

class CaptureRun;

// The capture's four settings and its command form, into a run and back.
void ApplyCaptureSettings(const Settings& s, CaptureRun& run);
void StoreCaptureSettings(const CaptureRun& run, Settings& s);

}  // namespace wp1
