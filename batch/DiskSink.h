// The folder run on disk: each image's files are written into a hidden
// staging folder beside its output folder (".NAME.wp1-partial-PID") that
// takes the output folder's name when the image is done; a cancelled or
// failed image leaves no output folder, and the staging folder of a run that
// was killed is removed by the next run. Into an output folder that exists
// already the files move one by one under numbers free there.
//
// A run holds each output folder it converts into with a lock file beside it
// (".NAME.wp1-lock", gone when the image is done): a second run at the same
// time skips that image with a message, so two runs of one folder leave the
// files one run leaves.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/RunSink.h"

namespace wp1 {

class DiskSink final : public RunSink {
public:
    DiskSink();
    ~DiskSink() override;

    NameRules Rules() const override { return SystemNameRules(); }
    std::optional<std::u16string> Open(const std::filesystem::path& folder, bool direct, NamesTaken& taken) override;
    std::optional<std::u16string> Write(std::u16string_view name, std::string_view bytes) override;
    void Commit(ImageResult& result, const std::vector<std::u16string_view>& endings) override;
    void Abandon() override;
    std::shared_ptr<void> Claim(const std::filesystem::path& folder, std::u16string& why) override;
    bool Exists(const std::filesystem::path& folder) const override;

private:
    struct Held;
    // Puts the files written since Open in their place.
    void Place(ImageResult& result, const std::vector<std::u16string_view>& endings);
    std::filesystem::path target_;   // the open output folder
    std::filesystem::path where_;    // where files are written now: staging, or the folder itself
    bool direct_ = false;
    bool newFolder_ = false;  // the files went in as the new output folder (Place)
    std::vector<std::filesystem::path> written_;  // since Open
    // Files handed in since Open, written together when the image is done:
    // a few at a time, so that the run does not wait for one file after the
    // other.
    std::vector<std::pair<std::filesystem::path, std::string_view>> queued_;
    // Writes the queued files; the first failure, naming the file and the reason.
    std::optional<std::u16string> Flush();
    std::mutex mutex_;
    std::map<std::filesystem::path, std::weak_ptr<Held>> held_;  // folders this run holds
    class WriterPool;
    std::unique_ptr<WriterPool> pool_;  // started by the first image with many files
};

}  // namespace wp1
