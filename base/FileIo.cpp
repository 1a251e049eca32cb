/*
 * Reads all or part of a file into a FileRead, whose opened flag, bytes, error and message tell
 * how far the read got, and builds UTF-8 path messages. The range and whole-file reads share the
 * Open helper for a failed open, and OsMessage turns each errno into the system's text.
 * ReadFilePrefix is ReadFileRange from offset 0.
 */
#include "base/FileIo.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace wp1 {

namespace {

// errno after a failed stream operation; the library leaves it from the
// failing system call, and a plain "input/output error" stands in when not.
int LastError(int fallback) { return errno != 0 ? errno : fallback; }

// Opens the file for reading; false, with the reason in result, when it cannot.
bool Open(const std::filesystem::path& file, std::ifstream& in, FileRead& result) {
    // Cleared so that LastError sees only an errno set by this open, not one left by an earlier
    // call.
    errno = 0;
    in.open(file, std::ios::binary);
    if (!in) {
        result.error = LastError(ENOENT);
        result.message = OsMessage(result.error);
        return false;
    }
    result.opened = true;
    return true;
}

}  // namespace

FileRead ReadFileRange(const std::filesystem::path& file, std::uint64_t offset, std::size_t maxBytes) {
    FileRead result;
    std::ifstream in;
    if (!Open(file, in, result)) return result;
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in) return result;  // offset past the end: nothing to read
    result.bytes.resize(maxBytes);
    in.read(reinterpret_cast<char*>(result.bytes.data()), static_cast<std::streamsize>(maxBytes));
    // gcount is what read took before end of file, so a short file gives fewer bytes: a 100-byte
    // file read at offset 40 with maxBytes 100 keeps 60.
    result.bytes.resize(static_cast<std::size_t>(in.gcount()));
    // Reaching end of file sets fail but not bad, so only a real read error is reported; the bytes
    // read before it stay.
    if (in.bad()) {
        result.error = LastError(EIO);
        result.message = OsMessage(result.error);
    }
    return result;
}

FileRead ReadFilePrefix(const std::filesystem::path& file, std::size_t maxBytes) {
    return ReadFileRange(file, 0, maxBytes);
}

FileRead ReadWholeFile(const std::filesystem::path& file) {
    FileRead result;
    std::ifstream in;
    if (!Open(file, in, result)) return result;
    std::error_code ec;
    // A folder may open as a stream, so it is refused here with EISDIR while opened stays true.
    if (std::filesystem::is_directory(file, ec)) {
        result.error = EISDIR;
        result.message = OsMessage(EISDIR);
        return result;
    }
    constexpr std::size_t kChunk = 1 << 16;
    std::size_t have = 0;
    for (;;) {
        result.bytes.resize(have + kChunk);
        in.read(reinterpret_cast<char*>(result.bytes.data() + have), static_cast<std::streamsize>(kChunk));
        const auto got = static_cast<std::size_t>(in.gcount());
        have += got;
        // A short chunk ends the loop; a file of exactly 64 KiB takes one more pass that reads 0
        // bytes.
        if (got < kChunk) break;
    }
    result.bytes.resize(have);
    if (in.bad()) {
        result.error = LastError(EIO);
        result.message = OsMessage(result.error);
    }
    return result;
}

bool PathExists(const std::filesystem::path& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts; a status error gives false.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::string OsMessage(int error) { return std::generic_category().message(error); }

std::string PathUtf8(const std::filesystem::path& file) {
    const std::u8string s = file.u8string();
    return std::string(s.begin(), s.end());
}

std::string PathMessage(const std::filesystem::path& file, const std::string& message) {
    return PathUtf8(file) + ": " + message;
}

}  // namespace wp1
