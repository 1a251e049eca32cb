// One wording for each kind of message that more than one wp1conv command
// gives: a missing input reads the same in list and in convert, a file that
// is no disk image the same in check and in extract. Each function makes the
// text after "wp1conv CMD: "; the file is named once, as Printable prints it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "image/DiskImage.h"

namespace wp1::cli {

// "PATH: No such file or directory" (the system's own text).
std::string NoSuchFile(const std::filesystem::path& input);

// "PATH: REASON" for a file that could not be read or written.
std::string CannotUse(const std::filesystem::path& file, std::string_view reason);

// What an input is not, by what the command takes: "PATH: not a disk image
// (*.img)", "... nor a document file (*.wp1)", "... nor a folder".
enum class Takes { Images, ImagesAndDocuments, ImagesAndFolders, Everything };
std::string NotAnInput(const std::filesystem::path& input, Takes takes);

// "PATH: does not look like a WP-1 disk image (...); give --any-image to read
// it all the same" (without the hint when given already or when it would not
// help: an empty image).
std::string NotAWp1Disk(const std::filesystem::path& image, const DiskVerdict& verdict, bool anyImageGiven);

// "PATH: no document named "NAME"".
std::string NoDocumentNamed(const std::filesystem::path& image, std::u16string_view name);

// "PATH: exists; not replaced (give --overwrite to replace it)".
std::string NotReplaced(const std::filesystem::path& file);

// "PATH: exists already; choose another name" for an output that is never replaced.
std::string ExistsAlready(const std::filesystem::path& file);

// What to give to keep the characters a Windows-1252 text file loses.
inline constexpr const char* kKeepThemHint = "-e utf-8 keeps them";

// "1 block", "3 blocks": a count with its noun.
std::string Counted(std::size_t n, std::string_view one, std::string_view many);

// Standard input in messages and where a path would stand.
inline constexpr std::string_view kStandardInputLabel = "(standard input)";

}  // namespace wp1::cli
