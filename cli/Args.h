// Command-line arguments the way Unix tools take them: "--name VALUE" and
// "--name=VALUE" for every option with a value, "-x VALUE" for its short
// form, flags alone, and "--" to end the options (what follows is an input
// even when it starts with "-").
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

struct OptionSpec {
    std::string_view name;  // "--out"
    char shortName = 0;     // 'o' for -o, 0 for none
    ValueKind value = ValueKind::None;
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
ParsedArgs ParseArgs(const std::vector<std::string>& args, std::span<const OptionSpec> specs);

}  // namespace wp1::cli
