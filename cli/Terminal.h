// What wp1conv needs of the system it runs on to talk to its user: its
// arguments and its standard streams. cli/TerminalPosix.cpp and
// cli/TerminalWindows.cpp hold the two sides; the build picks one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace wp1::cli {

// The arguments after the program's name, each as UTF-8. On Windows they are
// read as UTF-16 from the system (argv holds them in the ANSI code page,
// which cannot hold every file name).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Sets up the standard streams once before anything is written: on Windows
// a console shows UTF-8, and files and pipes get the bytes as they are (no
// CR added before LF).
void PrepareStandardStreams();

// True when standard error is a terminal (a console window on Windows):
// progress is shown there only.
bool ErrorIsTerminal();

// True when standard output is a terminal (a console window on Windows).
bool OutputIsTerminal();

// UTF-8 text in the terminal's encoding: the locale's character set on
// Linux (unchanged on a UTF-8 locale; what it cannot show as '?'), UTF-8 in
// a Windows console (set up by PrepareStandardStreams).
std::string ForTerminal(const std::string& utf8);

// The folder of wp1conv's own executable; empty when the system does not say.
std::filesystem::path ProgramFolder();

}  // namespace wp1::cli
