// The options of each wp1conv command as one table, and the arguments read
// the way Unix tools take them: "--name VALUE" and "--name=VALUE" for every
// option with a value, "-x VALUE" and "-xVALUE" for its short form, short
// flags given together ("-qv"), and "--" to end the options (what follows is
// an input even when it starts with "-"). The same table writes the command's
// help (cli/Help.h) and its bash completion.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wp1::cli {

// A wrong option or option value; the command exits with kExitUsage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ValueKind {
    None,      // a flag
    Required,  // --name VALUE or --name=VALUE
    Inline,    // a flag that may carry a value as --name=VALUE only
};

// What the shell offers for an option's value or for a command's inputs.
enum class Completion {
    None,
    Words,        // the option's words (comma lists for --to)
    Files,        // any file
    Folders,      // folders only
    Images,       // disk images (*.img) and folders to reach them
    Documents,    // disk images and document files (*.wp1)
};

struct OptionSpec {
    std::string_view name;          // "--out"
    char shortName = 0;             // 'o' for -o, 0 for none
    ValueKind value = ValueKind::None;
    std::string_view valueName{};   // "DIR", shown in the help
    std::string help{};             // what it does; lines joined by "\n"
    Completion complete = Completion::None;
    std::string words{};            // the values to offer, blank-separated
    // An old spelling kept working: the name of the option it stands for.
    // Old spellings are parsed but neither shown nor offered.
    std::string_view oldSpellingOf{};
};

struct OptionGroup {
    std::string_view title;  // "" for the command's own options, "conversion options"
    std::vector<OptionSpec> options;
};

struct ParsedOption {
    std::string_view name;             // the long name, whichever form was given
    std::optional<std::string> value;
};

struct ParsedArgs {
    std::vector<ParsedOption> options;  // in the order given
    std::vector<std::string> inputs;
};

// Throws UsageError for an unknown option or a missing value.
ParsedArgs ParseArgs(const std::vector<std::string>& args, std::span<const OptionGroup> groups);

}  // namespace wp1::cli
