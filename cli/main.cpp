// wp1conv: the command-line front end over the wp1rescue core.
#include <cerrno>
#include <iostream>
#include <system_error>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/Terminal.h"

namespace {

std::vector<std::unique_ptr<wp1::cli::Command>> AllCommands() {
    std::vector<std::unique_ptr<wp1::cli::Command>> all;
    all.push_back(wp1::cli::MakeListCommand());
    all.push_back(wp1::cli::MakeExtractCommand());
    all.push_back(wp1::cli::MakeShowCommand());
    all.push_back(wp1::cli::MakeConvertCommand());
    all.push_back(wp1::cli::MakeCaptureCommand());
    all.push_back(wp1::cli::MakeCatalogCommand());
    all.push_back(wp1::cli::MakeGrepCommand());
    all.push_back(wp1::cli::MakeCheckCommand());
    all.push_back(wp1::cli::MakeMergeCommand());
    return all;
}

void Usage(std::ostream& out, const std::vector<std::unique_ptr<wp1::cli::Command>>& commands) {
    out << "usage: wp1conv COMMAND [ARGS...]\n"
           "       wp1conv COMMAND --help\n\n"
           "Rescues documents from WP-1 floppy disk images.\n\ncommands:\n";
    for (const auto& c : commands) {
        std::string name(c->Name());
        name.resize(10, ' ');
        out << "  " << name << c->Summary() << "\n";
    }
    out << "\noptions:\n  --help     show this help\n  --version  show the version\n";
}

// Every byte meant for stdout must get there: a full disk or a closed pipe
// behind it is an error, not a success.
int Finish(int status) {
    errno = 0;
    std::cout.flush();
    if (std::cout) return status;
    const int error = errno;
    std::cerr << "wp1conv: cannot write to standard output"
              << (error != 0 ? ": " + std::generic_category().message(error) : std::string()) << "\n";
    return status == wp1::cli::kExitOk ? wp1::cli::kExitFailed : status;
}

int Main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    auto commands = AllCommands();
    std::vector<std::string> args = wp1::cli::ProgramArguments(argc, argv);
    if (args.empty()) {
        Usage(std::cerr, commands);
        return wp1::cli::kExitUsage;
    }
    const std::string& first = args.front();
    if (first == "--help" || first == "-h" || first == "help") {
        Usage(std::cout, commands);
        return wp1::cli::kExitOk;
    }
    if (first == "--version") {
        std::cout << "wp1conv " << WP1_VERSION << "\n";
        return wp1::cli::kExitOk;
    }
    for (auto& c : commands) {
        if (c->Name() == first) {
            std::vector<std::string> rest(args.begin() + 1, args.end());
            for (const auto& a : rest) {
                if (a == "--") break;
                if (a == "--help" || a == "-h") {
                    c->Help(std::cout);
                    return wp1::cli::kExitOk;
                }
            }
            return c->Run(rest, std::cout, std::cerr);
        }
    }
    std::cerr << "wp1conv: unknown command '" << first << "'\n";
    Usage(std::cerr, commands);
    return wp1::cli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    wp1::cli::PrepareStandardStreams();
    return Finish(Main(argc, argv));
}
