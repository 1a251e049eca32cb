#include "batch/OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "base/FileIo.h"
#include "base/Platform.h"

namespace wp1 {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Why a write failed, in the system's words; empty when it worked.
using Reason = std::string;

constexpr std::string_view kNameTaken = "a file of that name exists";

// "x": the file is created, never opened when something of that name exists
// (also not through a link).
Reason WriteExclusive(const std::filesystem::path& file, std::string_view bytes) {
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> f(platform::OpenFile(file, "wbx"));
    if (!f) {
        const int error = errno;
        return error == EEXIST ? Reason(kNameTaken) : OsMessage(error);
    }
    // The bytes are all there: they go to the system in one write, without a
    // buffer of the stream's own (whose setting up asks the system about the
    // file first).
    std::setvbuf(f.get(), nullptr, _IONBF, 0);
    errno = 0;
    // An empty file writes nothing (and an empty text may have no data at all).
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    const int writeError = written ? 0 : errno;
    // A full disk often shows only when the buffered rest goes out at close.
    errno = 0;
    const bool closed = std::fclose(f.release()) == 0;
    const int closeError = closed ? 0 : errno;
    if (written && closed) return {};
    std::error_code ec;
    std::filesystem::remove(file, ec);
    const int error = writeError != 0 ? writeError : closeError;
    return error != 0 ? OsMessage(error) : Reason("could not be written");
}


WriteResult Result(const std::filesystem::path& p, const Reason& why) {
    if (why.empty()) return {};
    return {false, PathMessage(p, why), why};
}

}  // namespace

WriteResult WriteNewFile(const std::filesystem::path& file, std::string_view bytes) {
    return Result(file, WriteExclusive(file, bytes));
}

WriteResult ReplaceFile(const std::filesystem::path& file, std::string_view bytes) {
    StagedFiles staged;
    if (WriteResult w = staged.Add(file, bytes); !w.ok) return w;
    return staged.Place(true);
}

StagedFiles::~StagedFiles() {
    std::error_code ec;
    for (const Staged& s : staged_) std::filesystem::remove(s.temp, ec);
}

WriteResult StagedFiles::Add(const std::filesystem::path& file, std::string_view bytes) {
    constexpr int kTries = 100;
    for (int i = 0; i < kTries; ++i) {
        std::filesystem::path temp = file;
        temp += ".part" + std::to_string(i);
        if (PathExists(temp)) continue;
        const Reason why = WriteExclusive(temp, bytes);
        if (why.empty()) {
            staged_.push_back({temp, file});
            return {};
        }
        // Taken a moment ago by another writer: the next name.
        if (why != kNameTaken) return Result(file, why);
    }
    return Result(file, "no free name for the file being written");
}

WriteResult StagedFiles::Place(bool replace) {
    std::error_code ec;
    for (std::size_t i = 0; i < staged_.size(); ++i) {
        const Staged& s = staged_[i];
        std::error_code renamed;
        if (replace) std::filesystem::rename(s.temp, s.file, renamed);
        else renamed = RenameNoReplace(s.temp, s.file);
        if (!renamed) continue;
        const WriteResult failed = Result(s.file, renamed == std::errc::file_exists ? Reason(kNameTaken) : renamed.message());
        // The files placed before it replaced nothing: they go again.
        if (!replace)
            for (std::size_t k = 0; k < i; ++k) std::filesystem::remove(staged_[k].file, ec);
        staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(i));
        return failed;
    }
    staged_.clear();
    return {};
}

WriteResult MakeFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return Result(folder, ec.message());
    if (!std::filesystem::is_directory(folder, ec)) return Result(folder, "exists and is not a folder");
    return {};
}

std::error_code RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    return platform::RenameNoReplace(from, to);
}

void RemoveTree(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

bool FolderIgnoresCase(const std::filesystem::path& folder) {
    std::filesystem::path at = folder.empty() ? std::filesystem::path(".") : folder;
    std::error_code ec;
    while (!std::filesystem::is_directory(at, ec) && at.has_relative_path() && at != at.parent_path())
        at = at.parent_path();
    if (at.empty()) at = ".";
    const std::string tag = std::to_string(platform::ProcessId());
    const std::filesystem::path lower = at / (".wp1-case-test-" + tag);
    const std::filesystem::path upper = at / (".WP1-CASE-TEST-" + tag);
    std::FILE* f = platform::OpenFile(lower, "wbx");
    if (!f) return false;  // cannot be tested here: taken as telling case apart
    std::fclose(f);
    const bool same = PathExists(upper);
    std::filesystem::remove(lower, ec);
    return same;
}

}  // namespace wp1
