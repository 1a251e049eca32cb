// The flux reader's command for one capture: program, argument list, working
// folder and log redirection. The reader is started directly, never through a
// command interpreter, so names and paths with blanks stay single arguments
// and nothing typed into a setting is interpreted by a shell.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/FluxCommandForm.h"

namespace wp1 {

// The three files of one capture, all in one folder.
struct CaptureFiles {
    std::filesystem::path folder;  // the capture folder, absolute
    std::u16string stem;           // file stem, e.g. hd-007
    std::u16string imageName;      // stem + ".img", given to the reader without a folder
    std::filesystem::path image;   // folder / imageName
    std::filesystem::path svg;     // folder / stem + ".svg"
    std::filesystem::path log;     // folder / stem + ".log"
};

// The capture folder: an absolute folder as it stands; a relative one under
// base, or when base is empty under the folder of the flux reader's
// executable ("Folder for output images under FluxEngine's path"), made
// absolute.
std::filesystem::path ResolveCaptureFolder(std::u16string_view fluxOut, std::u16string_view fluxexe,
                                           const std::filesystem::path& base = {});

CaptureFiles MakeCaptureFiles(const std::filesystem::path& folder, std::u16string_view stem);

// Splits the further parameters into words as a shell would: blanks and tabs
// separate words, single or double quotes group characters into one word
// (and are dropped). Nothing else is interpreted: no escapes, variables,
// redirections or wildcards.
std::vector<std::u16string> SplitOptions(std::u16string_view options);

struct FluxCommand {
    std::filesystem::path program;               // absolute path of the executable
    std::vector<std::u16string> arguments;       // after the program name
    std::filesystem::path workingFolder;         // the capture folder
    std::optional<std::filesystem::path> stdoutFile;  // the log, when it is kept
    // The command as one line for the log memo and the terminal; arguments
    // with blanks or quotes are shown in double quotes.
    std::u16string display;
    // The flux file named in the further parameters ("-s FILE"), as given to
    // the reader; empty when it reads the drive.
    std::u16string fluxSource;
};

// The further parameters with every relative file path made absolute against
// base, the folder the user typed them in: the reader runs in the capture
// folder and would look for them there. Paths are the values of the reader's
// file options (-s, -o, --write-svg, ... and their "--name=value" forms); a
// source's modifiers stay ("x.flux:d=1" -> "/base/x.flux:d=1"), and sources
// that name no file (":d=1", "drive:1") are left alone.
std::vector<std::u16string> ResolveOptionPaths(std::vector<std::u16string> words, const std::filesystem::path& base);

// The reader's arguments for the form:
//   2021:    read brother -s :d=1 -o IMAGE [--write-svg BASE.svg] OPTIONS... [> BASE.log]
//   current: read -c brother --240 -s drive:1 -o IMAGE OPTIONS... [> BASE.log]
// The current form has no SVG picture; writeSvg is ignored there. Relative
// paths in the options are resolved against optionsBase.
FluxCommand BuildFluxCommand(FluxCommandForm form, const std::filesystem::path& program, const CaptureFiles& files,
                             bool writeSvg, bool keepLog, std::u16string_view options,
                             const std::filesystem::path& optionsBase);

// True when the form can draw the SVG picture of the disk.
bool FormWritesSvg(FluxCommandForm form);

}  // namespace wp1
