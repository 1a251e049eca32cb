/*
 * Renders command specs as usage and help text, and builds a bash completion script from the same
 * specs. Help prints the usage lines, then the about text, then each option group in two columns,
 * with descriptions folded to the line width and --help added to the first group. Entries with
 * oldSpellingOf set are hidden from both help and completion. The script defines two shared
 * helpers, one function per command that answers "options", "inputs" or an option name, and a
 * dispatcher that picks what to ask for from the words on the command line.
 */
#include "cli/Help.h"

#include <algorithm>
#include <sstream>

#include "cli/CliUtil.h"

namespace wp1::cli {

namespace {

// Descriptions start in this column at most; a longer label gets a line of its own.
constexpr std::size_t kMaxTag = 24;
// Help lines are folded at blanks to stay within this width.
constexpr std::size_t kLineWidth = 80;

// The line folded at blanks into pieces of at most width characters
// (counted as code points).
std::vector<std::string> Fold(const std::string& line, std::size_t width) {
    // A byte counts unless it is a UTF-8 continuation byte (10xxxxxx), so the result is a count of
    // code points.
    const auto length = [](const std::string& s) {
        return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream words(line);
    // Blank runs collapse to one blank. A word longer than the width gets a piece of its own and
    // is not split. With width 10, "aa bbb cccc" gives "aa bbb", because adding "cccc" would make
    // 11 characters, and then "cccc".
    for (std::string word; words >> word;) {
        if (!piece.empty() && length(piece) + 1 + length(word) > width) {
            pieces.push_back(piece);
            piece.clear();
        }
        piece += (piece.empty() ? "" : " ") + word;
    }
    // An empty or all-blank line still yields one empty piece, so blank lines in help text
    // survive.
    if (!piece.empty() || pieces.empty()) pieces.push_back(piece);
    return pieces;
}

// Entries with oldSpellingOf set are accepted by the parser but are not listed in help or
// completion.
bool Shown(const OptionSpec& o) { return o.oldSpellingOf.empty(); }

OptionSpec HelpOption() { return {"--help", 'h', ValueKind::None, {}, "show this help"}; }

// "-o, --out DIR", "--json", "--show-blanks[=MARK]".
std::string OptionTag(const OptionSpec& o) {
    // A Required value follows after a blank ("--out DIR"), an Inline value is bracketed
    // ("--show-blanks[=MARK]"), and an option with no value shows just its name.
    std::string label = o.shortName ? std::string("-") + o.shortName + ", " : std::string();
    label += o.name;
    if (o.value == ValueKind::Required) label += " " + std::string(o.valueName);
    if (o.value == ValueKind::Inline) label += "[=" + std::string(o.valueName) + "]";
    return label;
}

void PrintGroup(std::ostream& out, const OptionGroup& group) {
    // The tag column is as wide as the longest shown tag, capped at kMaxTag; a longer tag puts its
    // description on the next line.
    std::size_t width = 0;
    for (const OptionSpec& o : group.options)
        if (Shown(o)) width = std::max(width, std::min(OptionTag(o).size(), kMaxTag));
    // Continuation lines start under the first description column: two blanks, the tag width, then
    // two blanks.
    const std::string indent(2 + width + 2, ' ');
    for (const OptionSpec& o : group.options) {
        if (!Shown(o)) continue;
        const std::string label = OptionTag(o);
        out << "  " << label;
        std::istringstream lines(o.help);
        bool first = true;
        for (std::string given; std::getline(lines, given);) {
            // A line that starts with a blank keeps its blanks (JSON shapes).
            const bool keep = !given.empty() && given.front() == ' ';
            // Folding at kLineWidth - 1 - indent keeps every line under 80 columns. With a tag
            // width of 14, the indent is 18 and pieces are at most 61 characters.
            const auto pieces = keep ? std::vector<std::string>{given} : Fold(given, kLineWidth - 1 - indent.size());
            for (const std::string& line : pieces) {
                // Only the very first piece can share the tag's line, and only when the tag fits
                // the column. For example, a 13-character tag in a width of 14 is padded with 3
                // blanks; every other piece starts a new indented line.
                if (first && label.size() <= width)
                    out << std::string(width - label.size() + 2, ' ');
                else
                    out << "\n" << indent;
                out << line;
                first = false;
            }
        }
        out << "\n";
    }
}

// getline drops the final newline, so usage text ending in "\n" yields no empty last line.
std::vector<std::string> UsageLines(const CommandSpec& spec) {
    std::vector<std::string> lines;
    std::istringstream in(spec.usage);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The words of a bash "case" pattern for an option: "-o|--out".
std::string CasePattern(const OptionSpec& o) {
    std::string p = o.shortName ? std::string("-") + o.shortName + "|" : std::string();
    return p + std::string(o.name);
}

// Kinds that are not paths give nullptr, and callers then write an empty case that completes
// nothing.
const char* PathKind(Completion c) {
    switch (c) {
    case Completion::Files: return "files";
    case Completion::Folders: return "folders";
    case Completion::Images: return "images";
    case Completion::Documents: return "documents";
    default: return nullptr;
    }
}

// One command's completion function: "options" and "inputs" complete those;
// an option name completes its value and succeeds only for options that
// take one.
std::string CommandCompletion(const CommandSpec& spec) {
    // Only options that take a Required value get a case. An empty case returns 0 with no replies,
    // which tells the dispatcher the option takes a value that cannot be completed. Any other word
    // falls to "*) return 1", and the dispatcher then offers options or inputs instead.
    std::ostringstream s;
    std::string names;
    for (const OptionGroup& g : spec.groups)
        for (const OptionSpec& o : g.options)
            if (Shown(o)) names += std::string(o.name) + " ";
    names += "--help";
    s << "_wp1conv_" << spec.name << "() {\n    case $1 in\n"
      << "        options) COMPREPLY=($(compgen -W \"" << names << "\" -- \"$2\")) ;;\n"
      << "        inputs) ";
    if (const char* kind = PathKind(spec.inputs))
        s << "_wp1conv_paths " << kind << " \"$2\" ;;\n";
    else
        s << ";;\n";
    for (const OptionGroup& g : spec.groups)
        for (const OptionSpec& o : g.options) {
            if (!Shown(o) || o.value != ValueKind::Required) continue;
            s << "        " << CasePattern(o) << ") ";
            if (o.complete == Completion::Words)
                s << "_wp1conv_words \"$2\" \"" << o.words << "\" ;;\n";
            else if (const char* kind = PathKind(o.complete))
                s << "_wp1conv_paths " << kind << " \"$2\" ;;\n";
            else
                s << ";;\n";
        }
    s << "        *) return 1 ;;\n    esac\n}\n";
    return s.str();
}

}  // namespace

// The first line gets "usage: " and later lines get seven blanks, so all the alternatives line up.
void PrintUsage(std::ostream& out, const CommandSpec& spec) {
    bool first = true;
    for (const std::string& line : UsageLines(spec)) {
        out << (first ? "usage: " : "       ") << line << "\n";
        first = false;
    }
}

// Each group is copied, so adding --help leaves the static spec unchanged. Each group is preceded
// by a blank line and, if it has a title, by "title:".
void PrintHelp(std::ostream& out, const CommandSpec& spec) {
    PrintUsage(out, spec);
    out << "\n" << spec.about;
    for (std::size_t i = 0; i < spec.groups.size(); ++i) {
        OptionGroup g = spec.groups[i];
        // Every command takes --help (main answers it); it ends its own options.
        if (i == 0) g.options.push_back(HelpOption());
        out << "\n";
        if (!g.title.empty()) out << g.title << ":\n";
        PrintGroup(out, g);
    }
    if (!spec.after.empty()) out << "\n" << spec.after;
}

// The message goes first, then the usage lines, both on err; the return value is the usage exit
// status.
int UsageFailure(std::ostream& err, const CommandSpec& spec, const std::string& message) {
    Complain(err, spec.name, message);
    PrintUsage(err, spec);
    return kExitUsage;
}

void PrintProgramHelp(std::ostream& out, const std::vector<std::unique_ptr<Command>>& commands) {
    out << "usage: wp1conv COMMAND [ARGS...]\n"
           "       wp1conv COMMAND --help\n"
           "       wp1conv help COMMAND\n\n"
           "Rescues documents from WP-1 floppy disk images.\n\ncommands:\n";
    // resize pads each name with blanks to 10 characters, so the summaries start in one column.
    for (const auto& c : commands) {
        std::string name(c->Name());
        name.resize(10, ' ');
        out << "  " << name << c->Spec().summary << "\n";
    }
    out << "\noptions:\n"
           "  -h, --help         show this help\n"
           "  --version          show the version\n"
           "  --bash-completion  print the bash completion script of wp1conv\n";
}

// The dispatcher completes command names at word 1 and a command name after "help". It ignores
// unknown commands. After "--" it offers only inputs. It handles --opt=value whether or not bash
// split the word at "=", and adds the prefix back when it did not. Otherwise it asks the previous
// option for a value, then completes options for a word starting with "-", else inputs.
std::string BashCompletion(const std::vector<std::unique_ptr<Command>>& commands) {
    std::string names;
    for (const auto& c : commands) names += std::string(c->Name()) + " ";
    std::ostringstream s;
    s << "# bash completion for wp1conv, written by \"wp1conv --bash-completion\"\n"
         "\n"
         "# Paths of a kind: files, folders, images (*.img) or documents (*.img,\n"
         "# *.wp1), in any letter case; folders always, to reach the files inside.\n"
         "_wp1conv_paths() {\n"
         "    local IFS=$'\\n' f lower\n"
         "    compopt -o filenames 2>/dev/null\n"
         "    COMPREPLY=($(compgen -d -- \"$2\"))\n"
         "    [[ $1 == folders ]] && return 0\n"
         "    for f in $(compgen -f -- \"$2\"); do\n"
         "        [[ -d $f ]] && continue\n"
         "        lower=${f,,}\n"
         "        case $1:$lower in\n"
         "            files:* | images:*.img | documents:*.img | documents:*.wp1) COMPREPLY+=(\"$f\") ;;\n"
         "        esac\n"
         "    done\n"
         "    return 0\n"
         "}\n"
         "\n"
         "# Words of a value; in a comma list (rtf,txt) the last item.\n"
         "_wp1conv_words() {\n"
         "    local head=\"\" last=$1\n"
         "    if [[ $1 == *,* ]]; then head=${1%,*},; last=${1##*,}; fi\n"
         "    COMPREPLY=($(compgen -P \"$head\" -W \"$2\" -- \"$last\"))\n"
         "    return 0\n"
         "}\n"
         "\n";
    // Each function is named _wp1conv_ plus spec.name, and the dispatcher calls _wp1conv_$cmd
    // after checking cmd against the list made from Name(). The two names must therefore agree for
    // completion to reach a command.
    for (const auto& c : commands) s << CommandCompletion(c->Spec()) << "\n";
    s << "_wp1conv() {\n"
         "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "    local commands=\""
      << names
      << "\" cmd=${COMP_WORDS[1]} option=\"\" word prefix=\"\" i\n"
         "    COMPREPLY=()\n"
         "    if ((COMP_CWORD == 1)); then\n"
         "        COMPREPLY=($(compgen -W \"$commands help --help --version --bash-completion\" -- \"$cur\"))\n"
         "        return 0\n"
         "    fi\n"
         "    if [[ $cmd == help ]]; then\n"
         "        ((COMP_CWORD == 2)) && COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n"
         "        return 0\n"
         "    fi\n"
         "    [[ \" $commands \" == *\" $cmd \"* ]] || return 0\n"
         "    # After \"--\" every word is an input.\n"
         "    for ((i = 2; i < COMP_CWORD; i++)); do\n"
         "        if [[ ${COMP_WORDS[i]} == -- ]]; then _wp1conv_$cmd inputs \"$cur\"; return 0; fi\n"
         "    done\n"
         "    # --opt=value, whether bash split the word at \"=\" or not.\n"
         "    word=$cur\n"
         "    if [[ $cur == = ]]; then option=$prev; word=\"\"\n"
         "    elif [[ $prev == = ]] && ((COMP_CWORD > 3)); then option=${COMP_WORDS[COMP_CWORD-2]}\n"
         "    elif [[ $cur == --*=* ]]; then option=${cur%%=*}; word=${cur#*=}; prefix=$option=\n"
         "    fi\n"
         "    if [[ -n $option ]]; then\n"
         "        _wp1conv_$cmd \"$option\" \"$word\" || COMPREPLY=()\n"
         "        [[ -n $prefix ]] && COMPREPLY=(\"${COMPREPLY[@]/#/$prefix}\")\n"
         "        return 0\n"
         "    fi\n"
         "    if ((COMP_CWORD > 2)) && [[ $prev == -* ]] && _wp1conv_$cmd \"$prev\" \"$cur\"; then return 0; fi\n"
         "    if [[ $cur == -* ]]; then _wp1conv_$cmd options \"$cur\"; return 0; fi\n"
         "    _wp1conv_$cmd inputs \"$cur\"\n"
         "}\n"
         "complete -F _wp1conv wp1conv\n";
    return s.str();
}

}  // namespace wp1::cli
