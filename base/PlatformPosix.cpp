#include "base/Platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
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

namespace {

class PosixLock final : public FileLock {
public:
    PosixLock(std::filesystem::path file, int fd) : file_(std::move(file)), fd_(fd) {}
    ~PosixLock() override {
        // Removed while still held: whoever opens the name next makes a new
        // file and finds it free, and one who opened the old file sees that
        // it is gone (TryLockFile compares the two).
        ::unlink(file_.c_str());
        ::close(fd_);
    }

private:
    std::filesystem::path file_;
    int fd_;
};

}  // namespace

std::unique_ptr<FileLock> TryLockFile(const std::filesystem::path& file, bool* unmade) {
    if (unmade) *unmade = false;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (unmade) *unmade = true;
            return nullptr;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return nullptr;
        }
        // The file locked must still be the one of that name: a holder that
        // let go removes it, and the name may already be a new file.
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return std::make_unique<PosixLock>(file, fd);
        ::close(fd);
    }
    return nullptr;
}

std::filesystem::path LongPath(const std::filesystem::path& path) { return path; }

std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder) {
    std::vector<FolderEntry> entries;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // The types the listing gives (a link is not a folder; a file may be
        // reached through one): no call to the system per entry where it
        // gives them.
        std::error_code typeError;
        const bool link = it->is_symlink(typeError);
        entries.push_back({it->path().filename(), !link && it->is_directory(typeError), it->is_regular_file(typeError)});
    }
    return entries;
}

long ProcessId() { return static_cast<long>(::getpid()); }

bool ProcessRunning(long pid) {
    if (pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace wp1::platform
