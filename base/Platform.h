// What the core needs of the operating system beyond standard C++: opening
// files by their full name, a rename that never replaces, and process ids.
// base/PlatformPosix.cpp and base/PlatformWindows.cpp hold the two sides;
// the build picks one.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>
#include <system_error>

namespace wp1::platform {

// fopen for any path, whatever characters its name has. A mode with "x"
// ("wbx") creates the file and fails with errno EEXIST when anything of that
// name exists (also a link). errno tells why on failure.
std::FILE* OpenFile(const std::filesystem::path& file, const char* mode);

// Gives a file or folder a new name, never replacing anything of that name:
// fails with std::errc::file_exists when the name is taken.
std::error_code RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// An exclusive lock on a file, made if missing, held until the value is
// destroyed; the lock file is removed then. Another process cannot take it
// while this one holds it, and the system lets it go when a process dies.
class FileLock {
public:
    virtual ~FileLock() = default;
};

// The lock, or nothing when another process holds it or the file cannot be
// made; *unmade (when given) tells the second case: the folder takes no
// file, so no other run can hold a lock there either.
std::unique_ptr<FileLock> TryLockFile(const std::filesystem::path& file, bool* unmade = nullptr);

// The path as the system's calls take it at any length: on Windows an
// absolute path of 248 characters or more gets the \\?\ prefix that lifts
// the 260-character limit; elsewhere the path itself.
std::filesystem::path LongPath(const std::filesystem::path& path);

// The entries of a folder at any path length: names, and whether each is a
// folder (links not followed) or a regular file. Empty when it cannot be read.
struct FolderEntry {
    std::filesystem::path name;
    bool folder = false;
    bool file = false;
};
std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder);

// This process's id.
long ProcessId();

// True while a process of that id exists (also one we may not signal).
bool ProcessRunning(long pid);

}  // namespace wp1::platform
