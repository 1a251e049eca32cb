// The folder run into a zip held in memory: the browser edition's download.
// Entries are laid out as the run lays out folders on disk (a folder per
// image, named like it, documents' files numbered as there), with names any
// system can unpack (PortableNameRules).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "batch/RunSink.h"
#include "export/Zip.h"

namespace wp1 {

class ZipSink final : public RunSink {
public:
    NameRules Rules() const override { return PortableNameRules(); }
    std::optional<std::u16string> Open(const std::filesystem::path& folder, bool direct, NamesTaken& taken) override;
    std::optional<std::u16string> Write(std::u16string_view name, std::string_view bytes) override;
    void Commit(ImageResult& result, const std::vector<std::u16string_view>& endings) override;
    void Abandon() override { pending_.clear(); }
    bool Exists(const std::filesystem::path&) const override { return false; }

    std::size_t Files() const { return entries_.size(); }
    // The archive of every file committed, in the order written.
    std::string Archive() const { return ZipBytes(entries_); }
    // The files committed, in the order written, taken out of the sink: the
    // part of a run cut by RunCuts, for the archive of all parts.
    std::vector<ZipEntry> TakeEntries() { return std::exchange(entries_, {}); }

private:
    std::filesystem::path folder_;
    std::map<std::u16string, std::vector<std::u16string>> names_;  // per folder, the names given
    std::vector<ZipEntry> entries_;
    std::vector<std::pair<std::u16string, ZipEntry>> pending_;     // name in the folder, entry
};

}  // namespace wp1
