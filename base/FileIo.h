// Small file helpers for the image and document code: whole or partial reads
// and the operating system's text for a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace wp1 {

// The outcome of reading up to a number of bytes from the start of a file.
struct FileRead {
    bool opened = false;             // false: nothing could be read at all
    std::vector<std::uint8_t> bytes; // what could be read, at most the bytes asked for
    int error = 0;                   // errno of a failed open or read, 0 when none
    std::string message;             // the system's text for the failure, empty when none
};

// Reads up to maxBytes from the start of the file.
FileRead ReadFilePrefix(const std::filesystem::path& file, std::size_t maxBytes);

// Reads the file from offset on, up to maxBytes.
FileRead ReadFileRange(const std::filesystem::path& file, std::uint64_t offset, std::size_t maxBytes);

// Reads the whole file.
FileRead ReadWholeFile(const std::filesystem::path& file);

// True when anything (file, folder, link, even a dangling one) has this name.
bool PathExists(const std::filesystem::path& path);

// The system's message for an errno value ("No such file or directory").
std::string OsMessage(int error);

// "PATH: MESSAGE" with the path in its generic UTF-8 form.
std::string PathMessage(const std::filesystem::path& file, const std::string& message);

// The path as UTF-8, for messages.
std::string PathUtf8(const std::filesystem::path& file);

}  // namespace wp1
