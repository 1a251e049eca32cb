#include "base/Platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string>

namespace wp1::platform {
namespace {

// errno for the Windows errors a file operation reports most.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
        case ERROR_NOT_SAME_DEVICE: return EXDEV;
        default: return EIO;
    }
}

// "wbx": CreateFileW with CREATE_NEW, which never opens what exists, then a
// C stream over the handle.
std::FILE* CreateNew(const std::filesystem::path& file) {
    const HANDLE h =
        ::CreateFileW(LongPath(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(::GetLastError());
        return nullptr;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(h);
        errno = EIO;
        return nullptr;
    }
    std::FILE* f = ::_fdopen(fd, "wb");
    if (!f) ::_close(fd);
    return f;
}

}  // namespace

std::FILE* OpenFile(const std::filesystem::path& file, const char* mode) {
    std::string m(mode);
    if (m.find('x') != std::string::npos) return CreateNew(file);
    return ::_wfopen(LongPath(file).c_str(), std::wstring(m.begin(), m.end()).c_str());
}

std::error_code RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken,
    // by a file or a folder alike.
    if (::MoveFileExW(LongPath(from).c_str(), LongPath(to).c_str(), 0)) return {};
    return {ErrnoOf(::GetLastError()), std::generic_category()};
}

namespace {

class WindowsLock final : public FileLock {
public:
    explicit WindowsLock(HANDLE h) : h_(h) {}
    ~WindowsLock() override { ::CloseHandle(h_); }  // FILE_FLAG_DELETE_ON_CLOSE removes the file

private:
    HANDLE h_;
};

}  // namespace

std::unique_ptr<FileLock> TryLockFile(const std::filesystem::path& file, bool* unmade) {
    // Opened without sharing: a second open fails with a sharing violation
    // while this handle lives, and the system closes it when the process ends.
    const HANDLE h = ::CreateFileW(LongPath(file).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (unmade) *unmade = ::GetLastError() != ERROR_SHARING_VIOLATION;
        return nullptr;
    }
    if (unmade) *unmade = false;
    return std::make_unique<WindowsLock>(h);
}

std::filesystem::path LongPath(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec) return path;
    std::wstring text = full.make_preferred().wstring();
    if (text.size() < 248 || text.rfind(L"\\\\?\\", 0) == 0) return path;
    if (text.rfind(L"\\\\", 0) == 0) return std::filesystem::path(L"\\\\?\\UNC\\" + text.substr(2));
    return std::filesystem::path(L"\\\\?\\" + text);
}

std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder) {
    // FindFirstFileW with the long form of the path: the library's folder
    // listing stops at the old path length.
    std::vector<FolderEntry> entries;
    std::wstring pattern = LongPath(folder.empty() ? std::filesystem::path(".") : folder).wstring();
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW data;
    const HANDLE h = ::FindFirstFileW(pattern.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return entries;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const bool link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        const bool dir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entries.push_back({std::filesystem::path(name), dir && !link, !dir && !link});
    } while (::FindNextFileW(h, &data));
    ::FindClose(h);
    return entries;
}

long ProcessId() { return static_cast<long>(::GetCurrentProcessId()); }

bool ProcessRunning(long pid) {
    if (pid <= 0) return false;
    const HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!h) return ::GetLastError() == ERROR_ACCESS_DENIED;  // there, but not ours to ask
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
    ::CloseHandle(h);
    return running;
}

}  // namespace wp1::platform
