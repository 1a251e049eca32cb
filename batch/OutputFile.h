// Writing output files and folders, with errors that name the path.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <string_view>

namespace wp1 {

struct WriteResult {
    bool ok = true;
    std::string error;   // "PATH: reason" when not ok
    std::string reason;  // the reason alone, in the system's words
};

// Creates the file; fails, writing nothing, when anything of that name exists.
// A file that could not be written completely is removed again.
WriteResult WriteNewFile(const std::filesystem::path& file, std::string_view bytes);

// Writes the file, replacing one of that name (a user confirmed it): the bytes
// go to a new file beside it first, which then takes the name, so a failed
// write leaves the old file as it was.
WriteResult ReplaceFile(const std::filesystem::path& file, std::string_view bytes);

// Creates the folder with all missing parents; fine when it exists as a folder.
WriteResult MakeFolder(const std::filesystem::path& folder);

// Gives a file or folder a new name, never replacing anything of that name:
// fails with std::errc::file_exists when the name is taken.
std::error_code RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// A folder's whole tree removed; errors are ignored.
void RemoveTree(const std::filesystem::path& folder);

// Whether the file system of the folder (or, while it does not exist, of its
// nearest existing parent) takes names that differ only in case for the same
// file. Tested by making a small file there and looking for it in other case,
// never assumed from the system.
bool FolderIgnoresCase(const std::filesystem::path& folder);

}  // namespace wp1
