/*
 * Splits a command's argument words into ordered options and inputs by looking each option up in
 * the command's OptionGroup table. ParseArgs reads the words once, left to right. A word that is
 * not an option, or any word after "--", becomes an input. A long option is split at its first
 * "=". A short word is read letter by letter until a letter that takes a value uses up the rest.
 * Each option is recorded under its canonical long name, and an unknown option or a missing or
 * unwanted value throws UsageError.
 */
#include "cli/Args.h"

namespace wp1::cli {

namespace {

// Searches the groups in table order and returns the first spec with exactly this long name, so a
// name repeated in a later group is never reached; nullptr when none matches.
const OptionSpec* FindLong(std::span<const OptionGroup> groups, std::string_view name) {
    for (const OptionGroup& g : groups)
        for (const OptionSpec& s : g.options)
            if (s.name == name) return &s;
    return nullptr;
}

// The shortName != 0 test keeps a NUL character inside a word from matching the options that have
// no short form.
const OptionSpec* FindShort(std::span<const OptionGroup> groups, char c) {
    for (const OptionGroup& g : groups)
        for (const OptionSpec& s : g.options)
            if (s.shortName != 0 && s.shortName == c) return &s;
    return nullptr;
}

// The option an old spelling stands for.
std::string_view CanonicalName(const OptionSpec& spec) {
    return spec.oldSpellingOf.empty() ? spec.name : spec.oldSpellingOf;
}

}  // namespace

ParsedArgs ParseArgs(const std::vector<std::string>& args, std::span<const OptionGroup> groups) {
    ParsedArgs parsed;
    // Set by "--" and never cleared, so every later word, "-x" included, is an input.
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // "-" alone is an input: standard input.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Takes the following word as the value and advances i past it, so the outer loop does not
        // read it again. With args {"--out", "DIR"} at i = 0 it returns "DIR" and leaves i = 1; at
        // the last word it throws.
        const auto nextValue = [&](std::string_view name) {
            if (i + 1 >= args.size()) throw UsageError(std::string(name) + " needs a value");
            return args[++i];
        };
        if (arg[1] == '-') {
            const auto eq = arg.find('=');
            // The name ends at the first "=": "--out=a=b" gives name "--out" and value "a=b".
            const std::string_view name(arg.data(), eq == std::string::npos ? arg.size() : eq);
            const OptionSpec* spec = FindLong(groups, name);
            if (!spec) throw UsageError("unknown option " + std::string(name));
            std::optional<std::string> value;
            if (eq != std::string::npos) {
                // Only None refuses "=VALUE"; an Inline option written without "=" gets no value,
                // like a flag.
                if (spec->value == ValueKind::None) throw UsageError(std::string(name) + " takes no value");
                value = arg.substr(eq + 1);
            } else if (spec->value == ValueKind::Required) {
                value = nextValue(name);
            }
            parsed.options.push_back({CanonicalName(*spec), std::move(value)});
            continue;
        }
        // Short options: flags may come together ("-qv"); one that takes a
        // value takes the rest of the word ("-oDIR", "-qoDIR") or the next.
        for (std::size_t k = 1; k < arg.size(); ++k) {
            const OptionSpec* spec = FindShort(groups, arg[k]);
            if (!spec)
                throw UsageError("unknown option -" + std::string(1, arg[k]) +
                                 (arg.size() > 2 ? " (in " + arg + ")" : std::string()));
            // An Inline short letter is taken as a plain flag, because a short form cannot carry a
            // value.
            if (spec->value != ValueKind::Required) {
                parsed.options.push_back({CanonicalName(*spec), std::nullopt});
                continue;
            }
            // For "-qoDIR", k = 1 records q as a flag, and k = 2 finds o Required and takes "DIR".
            // A bare "-o" at the word's end takes the next word instead.
            std::string value = k + 1 < arg.size() ? arg.substr(k + 1) : nextValue("-" + std::string(1, arg[k]));
            parsed.options.push_back({CanonicalName(*spec), std::move(value)});
            // The rest of the word was the value, so no further letters are read.
            break;
        }
    }
    return parsed;
}

}  // namespace wp1::cli
