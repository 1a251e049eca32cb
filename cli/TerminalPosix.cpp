#include "cli/Terminal.h"

#include <unistd.h>

namespace wp1::cli {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

void PrepareStandardStreams() {}

bool ErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

}  // namespace wp1::cli
