// One class per wp1conv command. main() picks the command by its name and runs
// it with the remaining arguments.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wp1::cli {

// Exit statuses shared by all commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // some input failed; the others were handled
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;  // ended by Ctrl-C or a signal like it

class Command {
public:
    virtual ~Command() = default;
    virtual std::string_view Name() const = 0;
    virtual std::string_view Summary() const = 0;  // one line for the command list
    virtual void Help(std::ostream& out) const = 0;
    virtual int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) = 0;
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

}  // namespace wp1::cli
