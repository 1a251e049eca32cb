/*
 * Adds the conversion options to a command's option table and applies them. Take records each
 * parsed option in the conversion settings, or keeps a file name for later. Load reads the kept
 * files afterwards, so it must follow every Take call: --settings and --defs may come in any
 * order, yet the definitions from --defs must replace those of the settings. A file that cannot be
 * read becomes a UsageError.
 */
#include "cli/ConvOptions.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>

#include "settings/Settings.h"
#include "cli/CliUtil.h"
#include "cli/Messages.h"
#include "base/wbasic.h"
#include "base/FileIo.h"

namespace wp1::cli {

namespace {

}  // namespace

OptionGroup ConvOptions::Group() {
    return {"conversion options",
            {{"--show-blanks", 0, ValueKind::Inline, "MARK", "show blanks (code 0x20) as MARK (default \xC2\xB7)"},
             {"--show-spaces", 0, ValueKind::Inline, "MARK", "show fill spaces (code 0xF4) as MARK (default \xC2\xA4)"},
             {"--no-stop-italic", 0, ValueKind::None, {}, "show the stop code as \xC3\x97 instead of switching italics"},
             {"--defs", 0, ValueKind::Required, "FILE",
              "own overprint definitions, one a line (UTF-8):\nfirst character, second character, result",
              Completion::Files},
             {"--settings", 0, ValueKind::Required, "FILE", "take own definitions and font names from a typcon.ini",
              Completion::Files}}};
}

// --show-blanks and --show-spaces turn their mark on even without a value; only an inline value
// replaces the default mark. Every other name returns false, so the command can handle it itself.
bool ConvOptions::Take(const ParsedOption& o) {
    if (o.name == "--show-blanks") {
        conversion_.showBlanks = true;
        if (o.value) conversion_.blankMark = Utf8ToU16(*o.value);
    } else if (o.name == "--show-spaces") {
        conversion_.showSpaces = true;
        if (o.value) conversion_.spaceMark = Utf8ToU16(*o.value);
    } else if (o.name == "--no-stop-italic") {
        conversion_.stopItalic = false;
    } else if (o.name == "--defs") {
        defsFile_ = ArgPath(*o.value);
    } else if (o.name == "--settings") {
        settingsFile_ = ArgPath(*o.value);
    } else {
        return false;
    }
    return true;
}

// Reads the settings file first and the --defs file last, so the definitions from --defs overwrite
// those the settings gave. DefaultSettings receives the settings file's folder. When ReadIni
// returns false, the file is reported as missing.
void ConvOptions::Load() {
    if (settingsFile_) {
        Settings s = DefaultSettings(settingsFile_->parent_path());
        try {
            if (!ReadIni(*settingsFile_, s))
                throw UsageError(NoSuchFile(*settingsFile_));
        } catch (const SettingsError& e) {
            throw UsageError(e.what());
        }
        conversion_.ownDefinitions = s.ownDefinitions;
        fonts_.f10 = s.f10;
        fonts_.f12 = s.f12;
        fonts_.f15 = s.f15;
    }
    if (defsFile_) conversion_.ownDefinitions = ReadDefinitionsFile(*defsFile_);
}

// Reads at most the first 1 MiB (1 << 20 bytes) and drops a UTF-8 byte-order mark. Each line loses
// one trailing CR. getline keeps empty lines but gives none after a final newline: "a\r\n\r\nb\n"
// gives "a", "", "b".
std::vector<std::u16string> ReadDefinitionsFile(const std::filesystem::path& file) {
    const FileRead read = ReadFilePrefix(file, 1 << 20);
    if (!read.opened || !read.message.empty())
        throw UsageError(CannotUse(file, read.message.empty() ? OsMessage(EIO) : read.message));
    std::string text(read.bytes.begin(), read.bytes.end());
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<std::u16string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(Utf8ToU16(line));
    }
    return lines;
}


}  // namespace wp1::cli
