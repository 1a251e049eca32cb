/*
 * Converts WP-1 disk images and single document files into output files, and reports each step to
 * a BatchObserver. ConvertFolder lists the ".img" files of a folder in natural order. It converts
 * them one after another, or on worker threads whose ImageChannel objects queue observer calls so
 * the calling thread delivers them in serial order. ConvertImage checks and reads each document of
 * an image and writes its files into a hidden staging folder beside the target. At the end it
 * renames that folder to the target, or merges the files into a target that already exists.
 * Staging folders left by processes that are no longer running are removed when a folder run
 * begins.
 */
#include "export/Batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "base/FileIo.h"
#include "base/OrderedTasks.h"
#include "base/PathText.h"
#include "base/Platform.h"
#include "base/wbasic.h"
#include "export/ExportName.h"
#include "export/OutputFile.h"

namespace wp1 {
namespace fs = std::filesystem;

namespace {

// Staging folder names are "." + target name + this mark + process id; RemoveStaleStaging reads
// the id after the last occurrence of the mark.
constexpr std::string_view kStagingMark = ".wp1-partial-";

// Only document rows with a directory slot are counted, converted and reported; other row kinds
// are passed over.
bool IsDocumentRow(const DocumentRow& row) { return row.kind == RowKind::Document && row.slot.has_value(); }

// The endings are in writer order, so index i matches files[i] from WriteDocumentBytes and
// doc.written[i] in MergeInto.
std::vector<std::u16string_view> Endings(const BatchOptions& options) {
    std::vector<std::u16string_view> endings;
    for (const Writer* w : options.writers) endings.push_back(w->ending);
    return endings;
}

// Example: target "out/DISK1" in process 42 gives "out/.DISK1.wp1-partial-42", a sibling of the
// target, so the final rename stays within one parent folder.
fs::path StagingFolder(const fs::path& target) {
    // Put together as a path: a narrow string would be read in the ANSI code
    // page on Windows.
    fs::path name = ".";
    name += target.filename();
    name += std::string(kStagingMark) + std::to_string(platform::ProcessId());
    return target.parent_path() / name;
}

// Writes the document's files into folder under one free number. A failed
// write removes the files of this document written before it.
void WriteDocumentFiles(const fs::path& folder, std::u16string_view listedName, const ConvertedDocument& converted,
                        const BatchOptions& options, DocumentResult& result) {
    // One number is chosen for all endings, so every file of the document carries the same number;
    // no number means all up to kMaxExportNumber are taken.
    const std::u16string clean = CleanName(listedName);
    const auto number = FreeDocumentNumber(folder, clean, Endings(options));
    if (!number) {
        // The message names the highest numbered name, with no ending.
        result.outcome.Note(Grade::Failed, TextOfPath(NumberedFileName(folder, clean, kMaxExportNumber, u"")) +
                                               u": not saved, the name and all its numbers up to " +
                                               U16(std::to_string(kMaxExportNumber)) + u" are taken");
        return;
    }
    std::vector<WriteNote> notes;
    // All files are built in memory first, one per writer in writer order; notes gather the
    // characters each writer could not encode.
    const std::vector<std::string> files = WriteDocumentBytes(converted, options.writers, options.write, &notes);
    std::vector<fs::path> written;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path file = NumberedFileName(folder, clean, *number, options.writers[i]->ending);
        const WriteResult r = WriteNewFile(file, files[i]);
        // A failed write removes the files already written, so the document leaves no partial set;
        // result.written stays empty, which ConvertImage takes as a write failure.
        if (!r.ok) {
            for (const fs::path& f : written) {
                std::error_code ec;
                fs::remove(f, ec);
            }
            result.outcome.Note(Grade::Failed, Utf8ToU16(r.error));
            return;
        }
        written.push_back(file);
    }
    // Reached only when every file was written: the written paths and one unencodable entry per
    // note replace any earlier ones.
    result.written = std::move(written);
    result.unencodable.clear();
    for (const WriteNote& note : notes) result.unencodable.push_back(note.unencodable);
}

// Moves the files of each document from staging into an existing target,
// each document under one number that is free there. A document that cannot
// be placed is reported and left out; the others go on.
void MergeInto(const fs::path& staging, const fs::path& target, const BatchOptions& options, ImageResult& result) {
    // For each written document, numbers 0 to kMaxExportNumber are tried in turn, and each file is
    // renamed into the target without replacing anything. Other documents go on when one fails.
    const auto endings = Endings(options);
    for (DocumentResult& doc : result.documents) {
        if (doc.written.empty()) continue;
        const std::u16string clean = CleanName(doc.name);
        std::vector<fs::path> moved;
        std::optional<std::u16string> failure;
        bool placed = false;
        // The loop ends at the first number that takes every file, at the first rename error other
        // than "exists", or after the last number.
        for (unsigned n = 0; n <= kMaxExportNumber && !placed && !failure; ++n) {
            moved.clear();
            bool taken = false;
            for (std::size_t i = 0; i < doc.written.size(); ++i) {
                const fs::path to = NumberedFileName(target, clean, n, endings[i]);
                const std::error_code ec = RenameNoReplace(doc.written[i], to);
                // An existing file means this number is in use for this ending; the remaining
                // files are not tried under it.
                if (ec == std::errc::file_exists) {
                    taken = true;
                    break;
                }
                if (ec) {
                    failure = TextOfPath(to) + u": " + Utf8ToU16(ec.message());
                    break;
                }
                moved.push_back(to);
            }
            // If the number did not take every file, the files already moved under it go back to
            // staging, so the next number starts from the full set.
            placed = !taken && !failure;
            // Put back what was moved under this number before the next try.
            if (!placed)
                for (std::size_t i = 0; i < moved.size(); ++i) RenameNoReplace(moved[i], doc.written[i]);
        }
        // An unplaced document is reported as failed and loses its file list; its staged files are
        // removed with the staging tree below.
        if (!placed) {
            doc.outcome.Note(Grade::Failed,
                             failure ? *failure
                                     : TextOfPath(NumberedFileName(target, clean, kMaxExportNumber, endings[0])) +
                                           u": not saved, the name and all its numbers up to " +
                                           U16(std::to_string(kMaxExportNumber)) + u" are taken");
            doc.written.clear();
            doc.unencodable.clear();
            continue;
        }
        // The paths now point into the target folder.
        doc.written = moved;
    }
    // Removes staging together with any files that could not be placed.
    RemoveTree(staging);
}

// An image left out because its output folder exists.
ImageResult Skipped(const fs::path& image, const fs::path& folder) {
    // A skipped image has no documents and no outcome notes; only the skipped flag and the paths
    // are set.
    ImageResult skipped;
    skipped.image = image;
    skipped.folder = folder;
    skipped.skipped = true;
    return skipped;
}

// Used once the staged files are gone, so the result no longer lists files that do not exist.
void ForgetWritten(ImageResult& result) {
    for (DocumentResult& doc : result.documents) {
        doc.written.clear();
        doc.unencodable.clear();
    }
}

}  // namespace

std::size_t ImageResult::FilesWritten() const {
    std::size_t n = 0;
    for (const auto& d : documents) n += d.written.size();
    return n;
}

// Takes the maximum over the image outcome and every document outcome, which relies on Grade being
// ordered from good to bad.
Grade ImageResult::WorstGrade() const {
    Grade g = outcome.grade;
    for (const auto& d : documents) g = std::max(g, d.outcome.grade);
    return g;
}

// With an output root, the folder keeps the name it would have beside the image but is placed
// under the root.
fs::path OutputFolderFor(const fs::path& image, const std::optional<fs::path>& outputRoot) {
    const fs::path beside = OutputFolder(image);
    return outputRoot ? *outputRoot / beside.filename() : beside;
}

// Compares file names and reads digit runs as numbers. Example: "disk2.img" against "disk10.img":
// "disk" matches, then "2" against "10" gives stripped lengths 1 < 2, so disk2 sorts first. Other
// characters compare as unsigned bytes.
bool NaturalLess(const fs::path& a, const fs::path& b) {
    const std::string x = a.filename().string(), y = b.filename().string();
    std::size_t i = 0, j = 0;
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    while (i < x.size() && j < y.size()) {
        if (digit(x[i]) && digit(y[j])) {
            std::size_t i2 = i, j2 = j;
            while (i2 < x.size() && digit(x[i2])) ++i2;
            while (j2 < y.size() && digit(y[j2])) ++j2;
            std::string_view nx(x.data() + i, i2 - i), ny(y.data() + j, j2 - j);
            const auto strip = [](std::string_view s) {
                while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
                return s;
            };
            const std::string_view sx = strip(nx), sy = strip(ny);
            if (sx.size() != sy.size()) return sx.size() < sy.size();
            if (sx != sy) return sx < sy;
            // Same value: "disk7" sorts before "disk007".
            if (nx.size() != ny.size()) return nx.size() < ny.size();  // fewer leading zeros first
            i = i2;
            j = j2;
            continue;
        }
        if (x[i] != y[j]) return static_cast<unsigned char>(x[i]) < static_cast<unsigned char>(y[j]);
        ++i;
        ++j;
    }
    // When one name runs out, the name with less left over sorts first, as "a" before "ab". Names
    // equal by this walk are identical, so the final comparison returns false.
    if (x.size() - i != y.size() - j) return x.size() - i < y.size() - j;
    return x < y;
}

// Directory errors end the listing quietly; an entry whose type cannot be read counts as not a
// regular file.
std::vector<fs::path> ImagesInFolder(const fs::path& folder) {
    std::vector<fs::path> images;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && HasExtension(it->path(), ".img")) images.push_back(it->path());
    }
    std::sort(images.begin(), images.end(), NaturalLess);
    return images;
}

// A folder is removed only if its name starts with ".", holds the mark and ends in digits after
// the last mark. Its process id must also be neither this process nor a running one. Example:
// ".DISK1.wp1-partial-42" is removed when process 42 has ended. An empty folder path means the
// current folder.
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

// Reports each document through DocumentDone and ends with exactly one ImageDone on every path.
ImageResult ConvertImage(const DiskImage& image, const fs::path& imageFile, const fs::path& folder,
                         const BatchOptions& options, BatchObserver& observer, std::size_t index, std::size_t count) {
    ImageResult result;
    result.image = imageFile;
    result.folder = folder;
    const DiskVerdict verdict = CheckDisk(image);
    // An image that does not look like WP-1 is refused. With anyImage it is converted anyway,
    // unless the verdict calls it empty.
    if (!verdict.LooksLikeWp1() && (verdict.empty || !options.anyImage)) {
        result.outcome.Note(Grade::Fatal, Utf8ToU16(verdict.Text()));
        observer.ImageDone(BatchProgress{imageFile, index, count, 0, 0}, result);
        return result;
    }
    if (!image.DirectoryComplete()) result.outcome.Note(Grade::Damaged, Utf8ToU16(ShortDirectoryNote(image)));
    // Invalid slots are noted as damage; without anyImage their rows are dropped below.
    for (const std::size_t slot : verdict.invalidSlots)
        result.outcome.Note(Grade::Damaged, u"the directory entry in slot " + U16(std::to_string(slot)) + u" (\"" +
                                                TrimBlanks(image.EntryName(slot)) + u"\") cannot be a WP-1 document's" +
                                                (options.anyImage ? u"; converted what it names" : u"; left out"));
    const auto invalid = [&](const DocumentRow& row) {
        return std::find(verdict.invalidSlots.begin(), verdict.invalidSlots.end(), *row.slot) !=
               verdict.invalidSlots.end();
    };

    std::vector<DocumentRow> rows = image.Rows();
    if (!options.anyImage)
        std::erase_if(rows, [&](const DocumentRow& row) { return IsDocumentRow(row) && invalid(row); });
    BatchProgress progress{imageFile, index, count, 0, 0};
    // Counts the rows that will be worked on after that filter, for the observer's progress.
    progress.documents = static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), IsDocumentRow));

    // The staging folder is made at the first document that has files to write, so an image with
    // nothing to write makes no folder.
    const fs::path staging = StagingFolder(folder);
    bool stagingMade = false;
    bool writeFailed = false;
    for (const DocumentRow& row : rows) {
        if (!IsDocumentRow(row)) continue;
        if (observer.Cancelled()) {
            result.cancelled = true;
            break;
        }
        ImageDocument doc = ReadImageDocument(image, *row.slot);
        DocumentResult& dr = result.documents.emplace_back();
        dr.name = doc.name;
        dr.slot = row.slot;
        dr.outcome = doc.outcome;
        // A document with no bytes is still reported, with the outcome its reading gave.
        if (doc.read.bytes.empty()) {
            // Nothing to convert; the outcome says so.
        } else if (!doc.outcome.Whole() && !observer.ConvertDamaged(imageFile, doc)) {
            dr.declined = true;
            dr.outcome.Note(Grade::Failed, u"left out: damaged");
        } else if (!options.writers.empty()) {
            // The writers never read the paper look: no preview.
            ConvertedDocument converted =
                ConvertForScreen(std::move(doc.document), options.conversion, options.fonts, false, &doc.read);
            converted.name = doc.name;
            converted.image = imageFile.filename().u16string();
            if (!stagingMade) {
                RemoveTree(staging);  // left by an earlier run of this process
                if (const WriteResult w = MakeFolder(staging); !w.ok) {
                    result.outcome.Note(Grade::Failed, Utf8ToU16(w.error));
                    writeFailed = true;
                    break;
                }
                stagingMade = true;
            }
            // The listed row text, not the read name, becomes the file name. A failed write stops
            // the whole image, because its output folder will not be made.
            WriteDocumentFiles(staging, row.text, converted, options, dr);
            if (dr.written.empty()) {
                writeFailed = true;
                break;
            }
        }
        ++progress.document;
        observer.DocumentDone(progress, dr);
    }

    // A cancel, a write failure, or nothing staged (no writers or no documents) ends the image
    // here. No output folder is made, and staged files are removed and forgotten.
    if (result.cancelled || writeFailed || !stagingMade) {
        if (stagingMade) RemoveTree(staging);
        ForgetWritten(result);
        if (writeFailed)
            result.outcome.Note(Grade::Failed, u"no output folder was made: " + TextOfPath(folder));
        observer.ImageDone(progress, result);
        return result;
    }

    // The parent is made first ("." when the folder has none), so the rename needs only the last
    // step.
    if (const WriteResult w = MakeFolder(folder.parent_path().empty() ? fs::path(".") : folder.parent_path());
        !w.ok) {
        result.outcome.Note(Grade::Failed, Utf8ToU16(w.error));
    } else {
        // The rename never replaces an existing target; on success each file path is moved from
        // staging to the target.
        const std::error_code ec = RenameNoReplace(staging, folder);
        if (!ec) {
            for (DocumentResult& doc : result.documents)
                for (fs::path& f : doc.written) f = folder / f.filename();
        } else if (ec == std::errc::file_exists || ec == std::errc::directory_not_empty) {
            // The output folder is there already (made by hand, or by another
            // run meanwhile): the files join it under free numbers.
            MergeInto(staging, folder, options, result);
        } else {
            result.outcome.Note(Grade::Failed, TextOfPath(folder) + u": " + Utf8ToU16(ec.message()));
        }
    }
    // After a failure that left staging in place, it is removed and the results list no files.
    // After a merge, staging is already gone.
    if (result.outcome.grade >= Grade::Failed && PathExists(staging)) {
        RemoveTree(staging);
        ForgetWritten(result);
    }
    observer.ImageDone(progress, result);
    return result;
}

// A file that cannot be loaded is a fatal image outcome, reported through ImageDone like any other
// image.
ImageResult ConvertImageFile(const fs::path& imageFile, const fs::path& folder, const BatchOptions& options,
                             BatchObserver& observer, std::size_t index, std::size_t count) {
    LoadedImage loaded = LoadDiskImage(imageFile);
    if (!loaded.image) {
        ImageResult result;
        result.image = imageFile;
        result.folder = folder;
        result.outcome.Note(Grade::Fatal, Utf8ToU16(loaded.reason));
        observer.ImageDone(BatchProgress{imageFile, index, count, 0, 0}, result);
        return result;
    }
    return ConvertImage(*loaded.image, imageFile, folder, options, observer, index, count);
}

namespace {

// One image of a folder run as a worker thread sees it: what its run tells
// the observer is kept, in order, for the calling thread to pass on; a
// question about a damaged document waits for the calling thread's answer.
class ImageChannel final : public BatchObserver {
public:
    // Every channel shares one mutex and condition variable with the folder run; cancel is the
    // run's shared flag.
    ImageChannel(std::mutex& mutex, std::condition_variable& changed, const std::atomic<bool>& cancel)
        : mutex_(mutex), changed_(changed), cancel_(cancel) {}

    struct Event {
        enum Kind { Document, Question, Done } kind;
        BatchProgress progress;
        DocumentResult document;
        ImageResult image;
        const ImageDocument* asked = nullptr;
        fs::path file;
    };

    // The worker blocks until the calling thread answers. The answer is reset first so an earlier
    // one is not reused, and the document pointer stays valid while the worker waits.
    bool ConvertDamaged(const fs::path& file, const ImageDocument& document) override {
        std::unique_lock lock(mutex_);
        events_.push_back({Event::Question, {}, {}, {}, &document, file});
        answer_.reset();
        changed_.notify_all();
        changed_.wait(lock, [&] { return answer_.has_value(); });
        return *answer_;
    }
    void DocumentDone(const BatchProgress& p, const DocumentResult& r) override {
        Push({Event::Document, p, r, {}, nullptr, {}});
    }
    void ImageDone(const BatchProgress& p, const ImageResult& r) override { Push({Event::Done, p, {}, r, nullptr, {}}); }
    // Reads the shared flag, which only the calling thread sets from the real observer.
    bool Cancelled() override { return cancel_; }

    // Called with the mutex held.
    std::deque<Event>& Events() { return events_; }
    // The caller holds the mutex, as ConvertFolder does when it answers.
    void Answer(bool yes) {
        answer_ = yes;
        changed_.notify_all();
    }

private:
    void Push(Event e) {
        const std::lock_guard lock(mutex_);
        events_.push_back(std::move(e));
        changed_.notify_all();
    }

    std::mutex& mutex_;
    std::condition_variable& changed_;
    const std::atomic<bool>& cancel_;
    std::deque<Event> events_;
    std::optional<bool> answer_;
};

}  // namespace

// A path that is not a folder is fatal; an empty folder gives an empty result.
FolderResult ConvertFolder(const fs::path& folder, const std::optional<fs::path>& outputRoot,
                           const BatchOptions& options, BatchObserver& observer) {
    FolderResult result;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        result.outcome.Note(Grade::Fatal, TextOfPath(folder) + u": not a folder");
        return result;
    }
    // Stale staging lies beside the targets, so it is looked for in the output root, or in the
    // image folder when there is no root.
    RemoveStaleStaging(outputRoot ? *outputRoot : folder);
    const std::vector<fs::path> images = ImagesInFolder(folder);
    const std::size_t n = images.size();
    if (n == 0) return result;
    // Zero threads means WorkerCount(); the count is clamped to 1..n. Example: WorkerCount 8 with
    // 3 images gives 3 threads.
    const std::size_t threads = std::clamp<std::size_t>(options.threads ? options.threads : WorkerCount(), 1, n);
    if (threads == 1) {
        // One image after the other on this thread.
        for (std::size_t i = 0; i < n; ++i) {
            if (observer.Cancelled()) {
                result.cancelled = true;
                break;
            }
            const fs::path target = OutputFolderFor(images[i], outputRoot);
            // With skipExisting, an existing target is reported as skipped and left untouched.
            if (options.skipExisting && PathExists(target)) {
                result.images.push_back(Skipped(images[i], target));
                observer.ImageDone(BatchProgress{images[i], i + 1, n, 0, 0}, result.images.back());
                continue;
            }
            result.images.push_back(ConvertImageFile(images[i], target, options, observer, i + 1, n));
            // A cancel seen inside an image stops the run after that image.
            if (result.images.back().cancelled) {
                result.cancelled = true;
                break;
            }
        }
        return result;
    }

    // Images are converted by a few workers, one image per task, each with
    // state of its own; what they tell the observer reaches it on this
    // thread in the order a serial run would tell it.
    std::mutex mutex;
    std::condition_variable changed;
    // The flag starts with the observer's answer, so a run cancelled before it began starts no
    // image.
    std::atomic<bool> cancel{observer.Cancelled()};
    std::atomic<std::size_t> next{0};
    std::vector<std::unique_ptr<ImageChannel>> channels;
    for (std::size_t i = 0; i < n; ++i) channels.push_back(std::make_unique<ImageChannel>(mutex, changed, cancel));
    // Lets the calling thread tell an image that was never begun from one that is still running.
    std::vector<char> started(n, 0);  // guarded by mutex

    // Workers stay at most a few images ahead of what the observer has been
    // told, so that a cancel seen there stops the run soon.
    const std::size_t ahead = 2 * threads;
    std::size_t delivered = 0;  // images the observer has heard the end of; guarded by mutex
    const auto work = [&] {
        for (;;) {
            // Each index is handed to exactly one worker.
            const std::size_t i = next.fetch_add(1);
            if (i >= n) return;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return cancel || i < delivered + ahead; });
                // After a cancel, no further image is begun and it sends no events.
                if (cancel) return;
                started[i] = 1;
            }
            ImageChannel& channel = *channels[i];
            const fs::path target = OutputFolderFor(images[i], outputRoot);
            if (options.skipExisting && PathExists(target)) {
                // A skipped image still sends its ImageDone through the channel, so the calling
                // thread sees it in order.
                channel.ImageDone(BatchProgress{images[i], i + 1, n, 0, 0}, Skipped(images[i], target));
                continue;
            }
            // The result is dropped here; the calling thread takes it from the Done event.
            ConvertImageFile(images[i], target, options, channel, i + 1, n);
        }
    };
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);

    // Images are delivered strictly in index order; the calling thread stays on image i until its
    // Done event arrives.
    for (std::size_t i = 0; i < n; ++i) {
        std::unique_lock lock(mutex);
        bool done = false;
        while (!done) {
            // An image that was never begun, once cancelled, ends its wait with done false, which
            // marks the run cancelled.
            if (!started[i] && cancel) break;  // never begun: the run ended before it
            auto& events = channels[i]->Events();
            if (events.empty()) {
                // The timed wait lets the observer's cancel be polled while no events arrive; the
                // lock is released around that call.
                changed.wait_for(lock, std::chrono::milliseconds(20));
                lock.unlock();
                if (!cancel && observer.Cancelled()) {
                    cancel = true;
                    changed.notify_all();
                }
                lock.lock();
                continue;
            }
            ImageChannel::Event e = std::move(events.front());
            events.pop_front();
            // The lock is released while the observer runs, so workers can keep queuing events.
            lock.unlock();
            switch (e.kind) {
            case ImageChannel::Event::Document: observer.DocumentDone(e.progress, e.document); break;
            case ImageChannel::Event::Question: {
                const bool yes = observer.ConvertDamaged(e.file, *e.asked);
                lock.lock();
                // Answer is given under the mutex, as the channel requires, and wakes the waiting
                // worker.
                channels[i]->Answer(yes);
                lock.unlock();
                break;
            }
            case ImageChannel::Event::Done:
                observer.ImageDone(e.progress, e.image);
                if (e.image.cancelled) result.cancelled = true;
                result.images.push_back(std::move(e.image));
                done = true;
                break;
            }
            if (!cancel && observer.Cancelled()) {
                cancel = true;
                changed.notify_all();
            }
            lock.lock();
        }
        // Counted even for an image never begun, so workers held back by the window wake and see
        // the cancel.
        ++delivered;
        changed.notify_all();
        if (!done) result.cancelled = true;
    }
    for (std::thread& t : workers) t.join();
    if (cancel) result.cancelled = true;
    return result;
}

// A document file that cannot be loaded is reported as failed, as one document of one.
DocumentResult ConvertDocumentFile(const fs::path& file, const fs::path& folder, const BatchOptions& options,
                                   BatchObserver& observer) {
    LoadedDocument loaded = LoadDocumentFile(file);
    if (loaded.document)
        return ConvertDocument(std::move(*loaded.document), file, file.stem().u16string(), folder, options, observer);
    DocumentResult result;
    result.name = file.stem().u16string();
    result.outcome.Note(Grade::Failed, Utf8ToU16(loaded.reason));
    observer.DocumentDone(BatchProgress{file, 0, 0, 1, 1}, result);
    return result;
}

// Writes straight into folder ("." when empty), with no staging and no image.
DocumentResult ConvertDocument(Document document, const fs::path& file, std::u16string_view name,
                               const fs::path& folder, const BatchOptions& options, BatchObserver& observer) {
    DocumentResult result;
    result.name = name;
    BatchProgress progress{file, 0, 0, 0, 1};
    // An empty header means nothing was read; no question is asked and nothing is written.
    if (document.headerBytes == 0) {
        result.outcome.Note(Grade::Failed, u"the file is empty; nothing converted");
    } else {
        result.outcome = DocumentDamage(document);
        ImageDocument asRead;
        asRead.name = result.name;
        // The question gets its own copy of the document, since the document itself is moved into
        // the conversion below.
        asRead.document = document;
        asRead.outcome = result.outcome;
        if (!result.outcome.Whole() && !observer.ConvertDamaged(file, asRead)) {
            result.declined = true;
            result.outcome.Note(Grade::Failed, u"left out: damaged");
        } else if (!options.writers.empty()) {
            ConvertedDocument converted =
                ConvertForScreen(std::move(document), options.conversion, options.fonts, false);
            converted.name = result.name;
            if (const WriteResult w = MakeFolder(folder.empty() ? fs::path(".") : folder); !w.ok)
                result.outcome.Note(Grade::Failed, Utf8ToU16(w.error));
            else
                WriteDocumentFiles(folder.empty() ? fs::path(".") : folder, result.name, converted, options, result);
        }
    }
    // Each call ends with exactly one DocumentDone.
    progress.document = 1;
    observer.DocumentDone(progress, result);
    return result;
}

}  // namespace wp1
