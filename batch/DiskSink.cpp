#include "batch/DiskSink.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <thread>
#include <unordered_set>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "base/FileIo.h"
#include "base/PathText.h"
#include "base/Platform.h"
#include "base/wbasic.h"
#include "batch/ExportName.h"
#include "batch/OutputFile.h"
#include "image/ImageFiles.h"

namespace wp1 {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStagingMark = ".wp1-partial-";
constexpr std::string_view kLockMark = ".wp1-lock";

fs::path Beside(const fs::path& target, std::string_view mark) {
    // Put together as a path: a narrow string would be read in the ANSI code
    // page on Windows.
    fs::path name = ".";
    name += target.filename();
    name += std::string(mark);
    return (target.parent_path().empty() ? fs::path(".") : target.parent_path()) / name;
}

fs::path StagingFolder(const fs::path& target) {
    fs::path staging = Beside(target, kStagingMark);
    staging += std::to_string(platform::ProcessId());
    return staging;
}

std::u16string Reason(const fs::path& file, const std::string& reason) { return TextOfPath(file) + u": " + Utf8ToU16(reason); }

}  // namespace

// Threads that help write an image's files, started once for the run: an
// image's files are written a few at a time, so that the run does not wait
// for one file after the other, without starting threads for each image.
class DiskSink::WriterPool {
public:
    explicit WriterPool(std::size_t helpers) {
        for (std::size_t i = 0; i < helpers; ++i) threads_.emplace_back([this] { Help(); });
    }
    ~WriterPool() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        start_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    // Runs work on this thread and on every helper; returns when all are done.
    void Run(const std::function<void()>& work) {
        {
            const std::lock_guard lock(mutex_);
            job_ = &work;
            ++generation_;
            busy_ = threads_.size();
        }
        start_.notify_all();
        work();
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return busy_ == 0; });
        job_ = nullptr;
    }

private:
    void Help() {
        std::uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            start_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            const std::function<void()>* job = job_;
            lock.unlock();
            (*job)();
            lock.lock();
            if (--busy_ == 0) done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable start_, done_;
    const std::function<void()>* job_ = nullptr;
    std::uint64_t generation_ = 0;
    std::size_t busy_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

// An output folder held by this run: its lock file, shared by the inputs of
// the run that go into the same folder.
struct DiskSink::Held {
    std::unique_ptr<platform::FileLock> lock;
};

DiskSink::DiskSink() = default;
DiskSink::~DiskSink() = default;

std::shared_ptr<void> DiskSink::Claim(const fs::path& folder, std::u16string& why) {
    const std::lock_guard guard(mutex_);
    if (auto held = held_[folder].lock()) return held;
    const fs::path lockFile = Beside(folder, kLockMark);
    auto held = std::make_shared<Held>();
    bool unmade = false;
    held->lock = platform::TryLockFile(lockFile, &unmade);
    if (!held->lock) {
        // No folder to lock in yet, or one that takes no file (read-only):
        // no other run can meet this one there, and the writes will say why
        // they fail.
        if (unmade) return std::make_shared<Held>();
        why = u"skipped, another run is converting it into " + TextOfPath(folder);
        return nullptr;
    }
    held_[folder] = held;
    return held;
}

bool DiskSink::Exists(const fs::path& folder) const { return PathExists(folder); }

std::optional<std::u16string> DiskSink::Open(const fs::path& folder, bool direct, NamesTaken& taken) {
    target_ = folder.empty() ? fs::path(".") : folder;
    direct_ = direct;
    written_.clear();
    // The names the folder holds: listed once, then numbered in memory.
    NameRules rules = Rules();
    rules.caseInsensitive = FolderIgnoresCase(target_);
    taken = NamesTaken(rules);
    for (const platform::FolderEntry& e : platform::ListFolder(target_)) taken.Take(e.name.u16string());
    if (direct_) {
        where_ = target_;
    } else {
        where_ = StagingFolder(target_);
        RemoveTree(where_);  // left by an earlier run of this process
    }
    if (const WriteResult w = MakeFolder(where_); !w.ok) return Utf8ToU16(w.error);
    return std::nullopt;
}

std::optional<std::u16string> DiskSink::Write(std::u16string_view name, std::string_view bytes) {
    // The bytes stay with the run until the image is committed.
    queued_.emplace_back(fs::path(name), bytes);
    return std::nullopt;
}

std::optional<std::u16string> DiskSink::Flush() {
    std::vector<std::pair<fs::path, std::string_view>> files = std::move(queued_);
    queued_.clear();
    std::vector<std::optional<std::u16string>> errors(files.size());
    std::atomic<std::size_t> next{0};
    const std::function<void()> work = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++) {
            const WriteResult w = WriteNewFile(where_ / files[i].first, files[i].second);
            // The file is named where it was to end up, with the system's reason.
            if (!w.ok) errors[i] = Reason(target_ / files[i].first, w.reason);
        }
    };
    // A few files are written here alone; more with four helpers.
    if (files.size() < 8) {
        work();
    } else {
        if (!pool_) pool_ = std::make_unique<WriterPool>(4);
        pool_->Run(work);
    }
    std::optional<std::u16string> first;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (errors[i] && !first) first = errors[i];
        if (!errors[i]) written_.push_back(where_ / files[i].first);
    }
    return first;
}

void DiskSink::Abandon() {
    queued_.clear();
    if (direct_) {
        for (const fs::path& f : written_) {
            std::error_code ec;
            fs::remove(f, ec);
        }
    } else {
        RemoveTree(where_);
    }
    written_.clear();
}

void DiskSink::Commit(ImageResult& result, const std::vector<std::u16string_view>& endings) {
    if (const auto error = Flush()) {
        // Nothing of the image stays: its folder appears whole or not at all.
        result.outcome.Note(Grade::Failed, *error);
        if (!direct_) result.outcome.Note(Grade::Failed, u"no output folder was made: " + TextOfPath(target_));
        Abandon();
        for (DocumentResult& doc : result.documents) doc.written.clear();
        return;
    }
    newFolder_ = false;
    Place(result, endings);
    // Nothing is reported written that is not on disk: a name the system
    // takes for a device, say, swallows its bytes without a file. An image's
    // new folder is read once; a name it does not show as a file is asked
    // after alone (the system may list it in another form), as is each file
    // put into a folder that was there, which may hold many more.
    std::unordered_set<fs::path::string_type> files;
    std::optional<fs::path> listed;
    const bool newFolder = newFolder_;
    const auto onDisk = [&](const fs::path& f) {
        if (newFolder && listed != f.parent_path()) {
            listed = f.parent_path();
            files.clear();
            for (const platform::FolderEntry& e : platform::ListFolder(*listed))
                if (e.file) files.insert(e.name.native());
        }
        return (newFolder && files.contains(f.filename().native())) || fs::is_regular_file(platform::LongPath(f));
    };
    for (DocumentResult& doc : result.documents) {
        const auto gone = std::find_if(doc.written.begin(), doc.written.end(), [&](const fs::path& f) { return !onDisk(f); });
        if (gone == doc.written.end()) continue;
        doc.outcome.Note(Grade::Failed, TextOfPath(*gone) + u": not found after writing");
        doc.written.clear();
    }
}

void DiskSink::Place(ImageResult& result, const std::vector<std::u16string_view>& endings) {
    const auto forget = [&] {
        for (DocumentResult& doc : result.documents) doc.written.clear();
    };
    if (direct_) {
        written_.clear();
        return;
    }
    const fs::path staging = where_;
    if (const WriteResult w = MakeFolder(target_.parent_path().empty() ? fs::path(".") : target_.parent_path()); !w.ok) {
        result.outcome.Note(Grade::Failed, Utf8ToU16(w.error));
        RemoveTree(staging);
        forget();
        return;
    }
    const std::error_code ec = RenameNoReplace(staging, target_);
    if (!ec) {
        newFolder_ = true;  // the folder took its place, and the files with it
        return;
    }
    if (ec != std::errc::file_exists && ec != std::errc::directory_not_empty) {
        result.outcome.Note(Grade::Failed, Reason(target_, ec.message()));
        RemoveTree(staging);
        forget();
        return;
    }
    // The output folder is there already (made by hand, or by another run
    // meanwhile): each document's files join it under one number free there.
    for (DocumentResult& doc : result.documents) {
        if (doc.written.empty()) continue;
        std::vector<fs::path> from;
        for (const fs::path& f : doc.written) from.push_back(staging / f.filename());
        // The files' own number is tried first; the names were free when the
        // folder was listed.
        const std::u16string clean = CleanName(doc.name, Rules());
        std::vector<fs::path> moved;
        std::optional<std::u16string> failure;
        bool placed = false;
        for (int attempt = -1; attempt <= static_cast<int>(kMaxExportNumber) && !placed && !failure; ++attempt) {
            moved.clear();
            bool taken = false;
            for (std::size_t i = 0; i < from.size(); ++i) {
                const fs::path to = attempt < 0 ? target_ / from[i].filename()
                                                : NumberedFileName(target_, clean, static_cast<unsigned>(attempt), endings[i]);
                const std::error_code e = RenameNoReplace(from[i], to);
                if (e == std::errc::file_exists) {
                    taken = true;
                    break;
                }
                if (e) {
                    failure = Reason(to, e.message());
                    break;
                }
                moved.push_back(to);
            }
            placed = !taken && !failure;
            // Put back what was moved under this number before the next try.
            if (!placed)
                for (std::size_t i = 0; i < moved.size(); ++i) RenameNoReplace(moved[i], from[i]);
        }
        if (!placed) {
            doc.outcome.Note(Grade::Failed,
                             failure ? *failure
                                     : TextOfPath(NumberedFileName(target_, clean, kMaxExportNumber, endings[0])) +
                                           u": not saved, the name and all its numbers up to " +
                                           U16(std::to_string(kMaxExportNumber)) + u" are taken");
            doc.written.clear();
            continue;
        }
        doc.written = moved;
    }
    RemoveTree(staging);
}

void RemoveStaleStaging(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto mark = name.rfind(kStagingMark);
        if (name.empty() || name[0] != '.' || mark == std::string::npos) continue;
        const std::string pidText = name.substr(mark + kStagingMark.size());
        if (pidText.empty() || !std::all_of(pidText.begin(), pidText.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const long pid = std::strtol(pidText.c_str(), nullptr, 10);
        if (pid <= 0 || pid == platform::ProcessId()) continue;
        if (platform::ProcessRunning(pid)) continue;  // its run goes on
        RemoveTree(it->path());
    }
}

namespace {

// One image into its folder on disk, on this thread.
ImageResult OneImage(const fs::path& imageFile, const fs::path& folder, const BatchOptions& options,
                     BatchObserver& observer, const DiskImage* image) {
    DiskSink sink;
    BatchOptions one = options;
    one.threads = 1;
    FolderResult r = RunInputs({RunInput{imageFile, folder, false, false, std::nullopt, {}}}, one, observer, sink, false, image);
    if (!r.images.empty()) return std::move(r.images.front());
    ImageResult cancelled;  // cancelled before it began
    cancelled.image = imageFile;
    cancelled.folder = folder;
    cancelled.cancelled = true;
    return cancelled;
}

}  // namespace

ImageResult ConvertImage(const DiskImage& image, const fs::path& imageFile, const fs::path& folder,
                         const BatchOptions& options, BatchObserver& observer) {
    return OneImage(imageFile, folder, options, observer, &image);
}

ImageResult ConvertImageFile(const fs::path& imageFile, const fs::path& folder, const BatchOptions& options,
                             BatchObserver& observer) {
    return OneImage(imageFile, folder, options, observer, nullptr);
}

FolderResult ConvertFolder(const fs::path& folder, const std::optional<fs::path>& outputRoot,
                           const BatchOptions& options, BatchObserver& observer) {
    FolderResult result;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        result.outcome.Note(Grade::Fatal, TextOfPath(folder) + u": not a folder");
        return result;
    }
    RemoveStaleStaging(outputRoot ? *outputRoot : folder);
    std::vector<RunInput> inputs;
    for (const fs::path& image : ImagesInFolder(folder))
        inputs.push_back({image, OutputFolderFor(image, outputRoot), false, options.skipExisting, std::nullopt, {}});
    DiskSink sink;
    return RunInputs(std::move(inputs), options, observer, sink, true);
}

DocumentResult ConvertDocumentFile(const fs::path& file, const fs::path& folder, const BatchOptions& options,
                                   BatchObserver& observer) {
    DiskSink sink;
    BatchOptions one = options;
    one.threads = 1;
    FolderResult r = RunInputs({RunInput{file, folder.empty() ? fs::path(".") : folder, true, false, std::nullopt, {}}},
                               one, observer, sink, false);
    if (r.images.empty() || r.images.front().documents.empty()) {
        DocumentResult none;
        none.name = file.stem().u16string();
        return none;
    }
    DocumentResult d = std::move(r.images.front().documents.front());
    return d;
}

}  // namespace wp1
