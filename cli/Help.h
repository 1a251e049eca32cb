// What the command tables say to people and to the shell: each command's
// --help, the synopsis after a usage error, the program's own help and the
// bash completion script, all made from the CommandSpec of each command.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/Command.h"

namespace wp1::cli {

// "wp1conv CMD --help": synopsis, what it does, its options by group, notes.
void PrintHelp(std::ostream& out, const CommandSpec& spec);

// The synopsis lines, "usage: wp1conv ...".
void PrintUsage(std::ostream& out, const CommandSpec& spec);

// A usage error: "wp1conv CMD: message" and the synopsis on err; kExitUsage.
int UsageFailure(std::ostream& err, const CommandSpec& spec, const std::string& message);

// "wp1conv --help": the commands with their summaries.
void PrintProgramHelp(std::ostream& out, const std::vector<std::unique_ptr<Command>>& commands);

// The bash completion script: per command its options, the values they take
// and the files its inputs are.
std::string BashCompletion(const std::vector<std::unique_ptr<Command>>& commands);

}  // namespace wp1::cli
