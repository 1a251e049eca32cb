/*
 * Open sets the current folder, drops queued files and fills taken with the names committed there
 * before; Write queues each file; Commit moves the queue into the archive's entries and records
 * its names, so a later Open of the same folder sees them taken.
 */
#include "batch/ZipSink.h"

#include "base/PathText.h"
#include "base/wbasic.h"

namespace wp1 {

std::optional<std::u16string> ZipSink::Open(const std::filesystem::path& folder, bool, NamesTaken& taken) {
    folder_ = folder;
    pending_.clear();
    taken = NamesTaken(Rules());
    for (const std::u16string& name : names_[folder_.generic_u16string()]) taken.Take(name);
    return std::nullopt;
}

std::optional<std::u16string> ZipSink::Write(std::u16string_view name, std::string_view bytes) {
    // Without a folder the entry lies at the archive's root; its path uses forward slashes and is
    // stored in UTF-8.
    const std::filesystem::path path = folder_.empty() ? std::filesystem::path(name) : folder_ / std::filesystem::path(name);
    pending_.push_back({std::u16string(name), ZipEntry{U16ToUtf8(path.generic_u16string()), std::string(bytes)}});
    return std::nullopt;
}

void ZipSink::Commit(ImageResult&, const std::vector<std::u16string_view>&) {
    auto& names = names_[folder_.generic_u16string()];
    for (auto& [name, entry] : pending_) {
        names.push_back(name);
        entries_.push_back(std::move(entry));
    }
    pending_.clear();
}

}  // namespace wp1
