// wp1conv: the command-line front end over the wp1rescue core.
#include <cerrno>
#include <iostream>
#include <system_error>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/Help.h"
#include "cli/Terminal.h"

namespace wp1::cli {

// Find and the dispatch loop in Main take the first command whose name matches, and the same list
// goes to the program help and bash completion.
std::vector<std::unique_ptr<Command>> AllCommands() {
    std::vector<std::unique_ptr<Command>> all;
    all.push_back(MakeListCommand());
    all.push_back(MakeExtractCommand());
    all.push_back(MakeShowCommand());
    all.push_back(MakeConvertCommand());
    all.push_back(MakeCaptureCommand());
    all.push_back(MakeCatalogCommand());
    all.push_back(MakeGrepCommand());
    all.push_back(MakeCheckCommand());
    all.push_back(MakeMergeCommand());
    return all;
}

}  // namespace wp1::cli

namespace {

using wp1::cli::Command;

// Every byte meant for stdout must get there: a full disk or a closed pipe
// behind it is an error, not a success.
int Finish(int status, int writeFailure) {
    // errno is cleared first so a value left after the flush comes from it; a stream failure is
    // sticky, so an earlier failed write is caught here too.
    errno = 0;
    std::cout.flush();
    if (std::cout) return status;
    const int error = errno;
    std::cerr << "wp1conv: cannot write to standard output"
              << (error != 0 ? ": " + std::generic_category().message(error) : std::string()) << "\n";
    // A command's own failure status wins; only success turns into the write-failure status, e.g.
    // 0 becomes kExitFailed by default while 1 or 2 stay.
    return status == wp1::cli::kExitOk ? writeFailure : status;
}

const Command* Find(const std::vector<std::unique_ptr<Command>>& commands, const std::string& name) {
    for (const auto& c : commands)
        if (c->Name() == name) return c.get();
    return nullptr;
}

int UnknownCommand(const std::vector<std::unique_ptr<Command>>& commands, const std::string& name) {
    std::cerr << "wp1conv: unknown command '" << name << "'\n";
    wp1::cli::PrintProgramHelp(std::cerr, commands);
    return wp1::cli::kExitUsage;
}

// The status, and the one a failed write to stdout gives then.
struct Ended {
    int status;
    // Returns made before any command runs keep kExitFailed; dispatch to a command replaces it
    // with that command's WriteFailureStatus.
    int writeFailure = wp1::cli::kExitFailed;
};

Ended Main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    auto commands = wp1::cli::AllCommands();
    std::vector<std::string> args = wp1::cli::ProgramArguments(argc, argv);
    // No arguments is a usage error, with the program help on stderr rather than stdout.
    if (args.empty()) {
        wp1::cli::PrintProgramHelp(std::cerr, commands);
        return {wp1::cli::kExitUsage};
    }
    const std::string& first = args.front();
    // help with a command name shows that command's help; bare help falls through to the program
    // help below.
    if (first == "help" && args.size() > 1) {
        const Command* c = Find(commands, args[1]);
        if (!c) return {UnknownCommand(commands, args[1])};
        wp1::cli::PrintHelp(std::cout, c->Spec());
        return {wp1::cli::kExitOk};
    }
    if (first == "--help" || first == "-h" || first == "help") {
        wp1::cli::PrintProgramHelp(std::cout, commands);
        return {wp1::cli::kExitOk};
    }
    if (first == "--version") {
        std::cout << "wp1conv " << WP1_VERSION << "\n";
        return {wp1::cli::kExitOk};
    }
    if (first == "--bash-completion") {
        std::cout << wp1::cli::BashCompletion(commands);
        return {wp1::cli::kExitOk};
    }
    for (auto& c : commands) {
        if (c->Name() != first) continue;
        std::vector<std::string> rest(args.begin() + 1, args.end());
        for (const auto& a : rest) {
            // Only options before -- count as a help request; after it, --help reaches the command
            // as an ordinary argument.
            if (a == "--") break;
            if (a == "--help" || a == "-h") {
                wp1::cli::PrintHelp(std::cout, c->Spec());
                return {wp1::cli::kExitOk, c->WriteFailureStatus()};
            }
        }
        return {c->Run(rest, std::cout, std::cerr), c->WriteFailureStatus()};
    }
    return {UnknownCommand(commands, first)};
}

}  // namespace

int main(int argc, char** argv) {
    wp1::cli::PrepareStandardStreams();
    const Ended ended = Main(argc, argv);
    return Finish(ended.status, ended.writeFailure);
}
