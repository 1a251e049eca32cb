#include "cli/Args.h"

namespace wp1::cli {

ParsedArgs ParseArgs(const std::vector<std::string>& args, std::span<const OptionSpec> specs) {
    ParsedArgs parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionSpec* spec = nullptr;
        std::optional<std::string> value;
        if (arg[1] == '-') {
            const auto eq = arg.find('=');
            const std::string_view name(arg.data(), eq == std::string::npos ? arg.size() : eq);
            for (const OptionSpec& s : specs)
                if (s.name == name) spec = &s;
            if (spec && eq != std::string::npos) {
                if (spec->value == ValueKind::None) throw UsageError(std::string(name) + " takes no value");
                value = arg.substr(eq + 1);
            }
        } else if (arg.size() >= 2) {
            for (const OptionSpec& s : specs)
                if (s.shortName != 0 && s.shortName == arg[1]) spec = &s;
            if (spec && arg.size() > 2) {
                if (spec->value != ValueKind::Required) throw UsageError("-" + std::string(1, arg[1]) + " takes no value");
                value = arg.substr(2);  // -oDIR
            }
        }
        if (!spec) throw UsageError("unknown option " + arg);
        if (spec->value == ValueKind::Required && !value) {
            if (i + 1 >= args.size()) throw UsageError(std::string(spec->name) + " needs a value");
            value = args[++i];
        }
        parsed.options.push_back({spec->name, std::move(value)});
    }
    return parsed;
}

}  // namespace wp1::cli
