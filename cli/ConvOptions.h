// The conversion options of wp1conv, shared by the commands that convert
// (show, convert): marks for blanks and spaces, the stop-code italics, own
// overprint definitions and the settings file they may come from.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "convert/WP1convert.h"
#include "view/DisplayRtf.h"

namespace wp1::cli {

// A wrong option or option value; the command exits with kExitUsage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ConvOptions {
public:
    // Takes args[i] when it is a conversion option (and its value from
    // args[i + 1] for --defs and --settings), advancing i past what it took.
    // False when args[i] is not one of them. Throws UsageError.
    bool Take(const std::vector<std::string>& args, std::size_t& i);

    // Reads the files named by --settings and --defs (definitions of --defs win
    // over those of the settings). Throws UsageError naming the file.
    void Load();

    const ConversionOptions& Conversion() const { return conversion_; }
    const FontNames& Fonts() const { return fonts_; }

    static void Help(std::ostream& out);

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
