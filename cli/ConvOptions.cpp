#include "cli/ConvOptions.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "settings/Settings.h"
#include "cli/CliUtil.h"
#include "base/wbasic.h"
#include "base/FileIo.h"

namespace wp1::cli {

namespace {

constexpr OptionSpec kSpecs[] = {
    {"--show-blanks", 0, ValueKind::Inline}, {"--show-spaces", 0, ValueKind::Inline},
    {"--no-stop-italic", 0, ValueKind::None}, {"--defs", 0, ValueKind::Required},
    {"--settings", 0, ValueKind::Required},
};

}  // namespace

std::span<const OptionSpec> ConvOptions::Specs() { return kSpecs; }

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

void ConvOptions::Load() {
    if (settingsFile_) {
        Settings s = DefaultSettings(settingsFile_->parent_path());
        try {
            if (!ReadIni(*settingsFile_, s))
                throw UsageError(Printable(*settingsFile_) + ": no such settings file");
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

std::vector<std::u16string> ReadDefinitionsFile(const std::filesystem::path& file) {
    const FileRead read = ReadFilePrefix(file, 1 << 20);
    if (!read.opened || !read.message.empty())
        throw UsageError(Printable(file) + ": " + (read.message.empty() ? "cannot read" : read.message));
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

void ConvOptions::Help(std::ostream& out) {
    out << "conversion options:\n"
           "  --show-blanks[=MARK]  show blanks (code 0x20) as MARK (default \xC2\xB7)\n"
           "  --show-spaces[=MARK]  show fill spaces (code 0xF4) as MARK (default \xC2\xA4)\n"
           "  --no-stop-italic      show the stop code as \xC3\x97 instead of switching italics\n"
           "  --defs FILE           own overprint definitions, one a line (UTF-8):\n"
           "                        first character, second character, result\n"
           "  --settings FILE       take own definitions and font names from a typcon.ini\n";
}

}  // namespace wp1::cli
