// What the core needs of the operating system beyond standard C++: opening
// files by their full name, a rename that never replaces, and process ids.
// base/PlatformPosix.cpp and base/PlatformWindows.cpp hold the two sides;
// the build picks one.
#pragma once

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace wp1::platform {

// fopen for any path, whatever characters its name has. A mode with "x"
// ("wbx") creates the file and fails with errno EEXIST when anything of that
// name exists (also a link). errno tells why on failure.
std::FILE* OpenFile(const std::filesystem::path& file, const char* mode);

// Gives a file or folder a new name, never replacing anything of that name:
// fails with std::errc::file_exists when the name is taken.
std::error_code RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// This process's id.
long ProcessId();

// True while a process of that id exists (also one we may not signal).
bool ProcessRunning(long pid);

}  // namespace wp1::platform
