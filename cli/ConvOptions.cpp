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

// "--name" or "--name=VALUE": true when arg is the option; value set when given.
bool Matches(const std::string& arg, std::string_view name, std::optional<std::string>& value) {
    if (arg == name) return true;
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        return true;
    }
    return false;
}

std::string ValueOf(const std::vector<std::string>& args, std::size_t& i, std::string_view name,
                    const std::optional<std::string>& inline_value) {
    if (inline_value) return *inline_value;
    if (i + 1 >= args.size()) throw UsageError(std::string(name) + " needs a file");
    return args[++i];
}

}  // namespace

bool ConvOptions::Take(const std::vector<std::string>& args, std::size_t& i) {
    const std::string& a = args[i];
    std::optional<std::string> value;
    if (Matches(a, "--show-blanks", value)) {
        conversion_.showBlanks = true;
        if (value) conversion_.blankMark = Utf8ToU16(*value);
    } else if (Matches(a, "--show-spaces", value)) {
        conversion_.showSpaces = true;
        if (value) conversion_.spaceMark = Utf8ToU16(*value);
    } else if (a == "--no-stop-italic") {
        conversion_.stopItalic = false;
    } else if (Matches(a, "--defs", value)) {
        defsFile_ = ArgPath(ValueOf(args, i, "--defs", value));
    } else if (Matches(a, "--settings", value)) {
        settingsFile_ = ArgPath(ValueOf(args, i, "--settings", value));
    } else {
        return false;
    }
    ++i;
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
