// Where a run's files go. The run names every file itself, from the names an
// output folder holds when the run opens it; the sink writes the bytes and,
// when the image is done, puts them in place all at once - or drops them.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/FileName.h"
#include "batch/Batch.h"

namespace wp1 {

// The names of one folder that are taken, compared as its file system
// compares them.
class NamesTaken {
public:
    explicit NamesTaken(NameRules rules) : rules_(rules) {}

    const NameRules& Rules() const { return rules_; }
    bool Has(std::u16string_view name) const { return keys_.contains(NameKey(name, rules_)); }
    void Take(std::u16string_view name) { keys_.insert(NameKey(name, rules_)); }
    // The first number from 0 (none) to kMaxExportNumber under which none of
    // the document's files is taken; nothing when every number is.
    std::optional<unsigned> FreeNumber(std::u16string_view cleanName,
                                       const std::vector<std::u16string_view>& endings) const;

private:
    NameRules rules_;
    std::unordered_set<std::u16string> keys_;
};

class RunSink {
public:
    virtual ~RunSink() = default;

    // The rules file names are made by for this sink.
    virtual NameRules Rules() const = 0;

    // Opens an input's output folder. direct: the files go straight into the
    // folder (a document file's), not through staging. Fills taken with the
    // names the folder holds already. An error message (naming the folder and
    // the reason) when it cannot be opened.
    virtual std::optional<std::u16string> Open(const std::filesystem::path& folder, bool direct, NamesTaken& taken) = 0;

    // Writes one file of the open folder. An error message naming the file
    // (where it was to end up) and the system's reason when it fails.
    virtual std::optional<std::u16string> Write(std::u16string_view name, std::string_view bytes) = 0;

    // The files written since Open take their place. Each document's written
    // paths are set to where its files are now; a document that cannot be
    // placed is noted on its outcome; a failure of the whole image on the
    // image's outcome.
    virtual void Commit(ImageResult& result, const std::vector<std::u16string_view>& endings) = 0;

    // The files written since Open are dropped.
    virtual void Abandon() = 0;

    // Asked on a worker before an input is read: a token that holds its
    // output folder for this run until it is let go, or nothing, with why not
    // (another run is converting into it).
    virtual std::shared_ptr<void> Claim(const std::filesystem::path& /*folder*/, std::u16string& /*why*/) {
        return std::make_shared<int>(0);
    }

    // True when the output folder exists already (for skipExisting).
    virtual bool Exists(const std::filesystem::path& folder) const = 0;
};

}  // namespace wp1
