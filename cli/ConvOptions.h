// The conversion options of wp1conv, shared by the commands that convert
// (show, convert): marks for blanks and spaces, the stop-code italics, own
// overprint definitions and the settings file they may come from.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/Args.h"
#include "convert/WP1convert.h"
#include "view/DisplayRtf.h"

namespace wp1::cli {

class ConvOptions {
public:
    // The conversion options, as a group of a command's options.
    static OptionGroup Group();

    // Takes the option when it is a conversion option; false when it is not.
    bool Take(const ParsedOption& option);

    // Reads the files named by --settings and --defs (definitions of --defs win
    // over those of the settings). Throws UsageError naming the file.
    void Load();

    const ConversionOptions& Conversion() const { return conversion_; }
    const FontNames& Fonts() const { return fonts_; }

private:
    ConversionOptions conversion_;
    FontNames fonts_;
    std::optional<std::filesystem::path> defsFile_;
    std::optional<std::filesystem::path> settingsFile_;
};

// Own definitions from a UTF-8 file, one a line (a byte-order mark and CR line
// ends are allowed; empty lines are kept as the memo keeps them, except a last
// empty line).
std::vector<std::u16string> ReadDefinitionsFile(const std::filesystem::path& file);

}  // namespace wp1::cli
