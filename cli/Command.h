// One class per wp1conv command. main() picks the command by its name and runs
// it with the remaining arguments. Each command describes itself in one
// table, its CommandSpec: the help, the option parsing and the bash completion
// are all made from it.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Args.h"

namespace wp1::cli {

// Exit statuses shared by all commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // some input failed; the others were handled
inline constexpr int kExitUsage = 2;   // also grep's "an input could not be searched"

struct CommandSpec {
    std::string_view name;     // "convert"
    std::string_view summary;  // one line for the command list
    std::string usage;         // the synopsis lines, each "wp1conv NAME ..."
    std::string about;         // what the command does, before the options
    std::vector<OptionGroup> groups;
    std::string after;         // after the options: messages, exit status
    Completion inputs = Completion::None;  // what its arguments are
};

class Command {
public:
    virtual ~Command() = default;
    virtual const CommandSpec& Spec() const = 0;
    virtual int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) = 0;

    std::string_view Name() const { return Spec().name; }
    // The exit status when standard output could not be written.
    virtual int WriteFailureStatus() const { return kExitFailed; }
};

std::unique_ptr<Command> MakeListCommand();
std::unique_ptr<Command> MakeExtractCommand();
std::unique_ptr<Command> MakeShowCommand();
std::unique_ptr<Command> MakeConvertCommand();
std::unique_ptr<Command> MakeCaptureCommand();
std::unique_ptr<Command> MakeCatalogCommand();
std::unique_ptr<Command> MakeGrepCommand();
std::unique_ptr<Command> MakeCheckCommand();
std::unique_ptr<Command> MakeMergeCommand();

// Every command, in the order the help lists them.
std::vector<std::unique_ptr<Command>> AllCommands();

}  // namespace wp1::cli
