#include "base/Platform.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "base/FileIo.h"

namespace wp1::platform {

std::FILE* OpenFile(const std::filesystem::path& file, const char* mode) { return std::fopen(file.c_str(), mode); }

std::error_code RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    const int error = errno;
    if (error != EINVAL && error != ENOSYS) return {error, std::generic_category()};
    // A file system without the no-replace rename: test, then rename. Another
    // program could take the name in between; nothing of ours does.
    if (PathExists(to)) return std::make_error_code(std::errc::file_exists);
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    return ec;
}

long ProcessId() { return static_cast<long>(::getpid()); }

bool ProcessRunning(long pid) {
    if (pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace wp1::platform
