// Writing output files and folders, with errors that name the path.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <string_view>
#include <vector>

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

// Files written whole under free temporary names beside their own (NAME.part0,
// ...), then given their names together: none takes its name unless every one
// was written, and a file that cannot take its name takes back those placed
// before it (when they replaced nothing). Temporary files left when the object
// ends are removed.
class StagedFiles {
public:
    StagedFiles() = default;
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;
    ~StagedFiles();

    // Writes the bytes under a temporary name beside file.
    WriteResult Add(const std::filesystem::path& file, std::string_view bytes);
    // Gives each file its name, in the order added; replace: an existing file
    // of that name is replaced, otherwise nothing is.
    WriteResult Place(bool replace);

private:
    struct Staged {
        std::filesystem::path temp, file;
    };
    std::vector<Staged> staged_;
};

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
