#include "batch/Batch.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "base/FileIo.h"
#include "base/OrderedTasks.h"
#include "base/PathText.h"
#include "base/wbasic.h"
#include "batch/ExportName.h"
#include "batch/RunSink.h"
#include "convert/DocumentGrade.h"
#include "image/ImageDocuments.h"
#include "view/ConvertedDocument.h"

namespace wp1 {
namespace fs = std::filesystem;

std::optional<unsigned> NamesTaken::FreeNumber(std::u16string_view cleanName,
                                               const std::vector<std::u16string_view>& endings) const {
    for (unsigned n = 0; n <= kMaxExportNumber; ++n) {
        const bool free = std::none_of(endings.begin(), endings.end(), [&](std::u16string_view ending) {
            return Has(NumberedFileName({}, cleanName, n, ending).u16string());
        });
        if (free) return n;
    }
    return std::nullopt;
}

namespace {

std::vector<std::u16string_view> Endings(const BatchOptions& options) {
    std::vector<std::u16string_view> endings;
    for (const Writer* w : options.writers) endings.push_back(w->ending);
    return endings;
}

// A document made ready on a worker: how it was read, its grade and the bytes
// of its files, one per writer.
struct PreparedDocument {
    ImageDocument read;
    bool nothing = false;            // no byte to convert
    Outcome graded;                  // read, and what the conversion met
    std::vector<std::string> files;  // empty when nothing is written
    std::vector<WriteNote> notes;    // one per file
};

// The run's one call into the conversion: a document converted, graded and
// written by every writer, in memory. image names the disk image the document
// came from (empty for a document file); the files' titles name both.
PreparedDocument ConvertToFiles(ImageDocument read, bool nothing, const BatchOptions& options,
                                const std::u16string& image = {}) {
    PreparedDocument p;
    p.nothing = nothing;
    p.graded = read.outcome;
    if (!nothing && !options.writers.empty()) {
        // For the files alone; a document of an image brings its chain read,
        // so that what the image lacks is recorded with the page.
        ConvertedDocument converted = ConvertForWriting(read.document, options.conversion, options.fonts,
                                                        read.read.blocks.empty() ? nullptr : &read.read);
        converted.name = read.name;
        converted.image = image;
        p.graded = GradeConverted(read.outcome, DamageMet(converted.conversion));
        p.files = WriteDocumentBytes(converted, options.writers, options.write, &p.notes);
    }
    p.read = std::move(read);
    return p;
}

// An input made ready on a worker: read and converted, nothing written yet.
struct PreparedInput {
    ImageResult result;
    bool direct = false;                  // a document file: no staging
    bool nothingToWrite = false;          // skipped, refused or unreadable
    std::vector<PreparedDocument> documents;
    std::shared_ptr<void> claim;          // the output folder, held for this run
};

PreparedInput PrepareDocumentFile(const RunInput& input, const BatchOptions& options) {
    PreparedInput p;
    p.direct = true;
    DocumentResult& result = p.result.documents.emplace_back();
    result.name = input.name.empty() ? input.file.stem().u16string() : input.name;
    std::vector<std::uint8_t> bytes;
    if (input.bytes) {
        bytes = *input.bytes;
    } else {
        FileRead read = ReadWholeFile(input.file);
        if (!read.opened || !read.message.empty()) {
            // The reason alone: messages name the file already.
            result.outcome.Note(Grade::Failed, Utf8ToU16(read.message));
            p.nothingToWrite = true;
            return p;
        }
        bytes = std::move(read.bytes);
    }
    ImageDocument doc;
    doc.name = result.name;
    doc.document = ParseDocument(bytes);
    const bool nothing = doc.document.headerBytes == 0;
    if (nothing)
        doc.outcome.Note(Grade::Failed, u"the file is empty; nothing converted");
    else
        doc.outcome = DocumentDamage(doc.document);
    p.documents.push_back(ConvertToFiles(std::move(doc), nothing, options));
    p.result.documents.clear();
    return p;
}

PreparedInput Prepare(const RunInput& input, const DiskImage* inMemory, const BatchOptions& options, RunSink& sink) {
    PreparedInput p;
    p.result.image = input.file;
    p.result.folder = input.folder;
    std::u16string why;
    p.claim = sink.Claim(input.folder, why);
    if (!p.claim) {
        p.result.skipped = true;
        p.result.skipReason = why;
        p.nothingToWrite = true;
        return p;
    }
    if (input.skipExisting && sink.Exists(input.folder)) {
        p.result.skipped = true;
        p.nothingToWrite = true;
        return p;
    }
    if (input.document) {
        PreparedInput d = PrepareDocumentFile(input, options);
        d.result.image = input.file;
        d.result.folder = input.folder;
        d.claim = std::move(p.claim);
        return d;
    }
    std::optional<DiskImage> loaded;
    if (input.image) inMemory = input.image;
    if (!inMemory) {
        if (input.bytes) {
            loaded.emplace(*input.bytes);
        } else {
            LoadedImage file = LoadDiskImage(input.file);
            if (!file.image) {
                p.result.outcome.Note(Grade::Fatal, Utf8ToU16(file.reason));
                p.nothingToWrite = true;
                return p;
            }
            loaded = std::move(file.image);
        }
        inMemory = &*loaded;
    }
    ImageDocuments docs = ReadImageDocuments(*inMemory, {options.anyImage});
    p.result.outcome = docs.outcome;
    for (const ImageDocument& h : docs.hidden) p.result.hiddenLeftOut.push_back(h.name);
    if (docs.refused) {
        p.nothingToWrite = true;
        return p;
    }
    const std::u16string imageName = input.name.empty() ? input.file.filename().u16string() : input.name;
    for (ImageDocument& doc : docs.documents) {
        const bool nothing = doc.read.bytes.empty();
        p.documents.push_back(ConvertToFiles(std::move(doc), nothing, options, imageName));
    }
    return p;
}

void ForgetWritten(ImageResult& result) {
    for (DocumentResult& doc : result.documents) {
        doc.written.clear();
        doc.unencodable.clear();
    }
}

// Writes a prepared input's files into the sink and tells the observer, on
// the calling thread.
ImageResult Deliver(PreparedInput p, const BatchOptions& options, BatchObserver& observer, RunSink& sink,
                    std::size_t index, std::size_t count) {
    ImageResult result = std::move(p.result);
    BatchProgress progress{result.image, index, count, 0, p.documents.size()};
    if (p.nothingToWrite) {
        for (const DocumentResult& d : result.documents) {
            progress.document = progress.documents = 1;
            observer.DocumentDone(progress, d);
        }
        if (!p.direct) observer.ImageDone(progress, result);
        return result;
    }
    const auto endings = Endings(options);
    NamesTaken taken(sink.Rules());
    bool opened = false, failed = false;
    for (PreparedDocument& doc : p.documents) {
        if (observer.Cancelled()) {
            result.cancelled = true;
            break;
        }
        DocumentResult& dr = result.documents.emplace_back();
        dr.name = doc.read.name;
        if (!p.direct) dr.slot = doc.read.slot;
        dr.outcome = doc.read.outcome;
        if (doc.nothing) {
            // Nothing to convert; the outcome says so.
        } else if (!doc.read.outcome.Whole() && !observer.ConvertDamaged(result.image, doc.read)) {
            dr.declined = true;
            dr.outcome.Note(Grade::Failed, u"left out: damaged");
        } else if (!options.writers.empty()) {
            dr.outcome = doc.graded;
            if (!opened) {
                if (const auto error = sink.Open(result.folder, p.direct, taken)) {
                    result.outcome.Note(Grade::Failed, *error);
                    failed = true;
                }
                opened = !failed;
            }
            const std::u16string clean = CleanName(dr.name, taken.Rules());
            const auto number = failed ? std::nullopt : taken.FreeNumber(clean, endings);
            // A name whose numbers are all taken leaves this document out;
            // the others go on.
            if (!failed && !number)
                dr.outcome.Note(Grade::Failed, TextOfPath(NumberedFileName(result.folder, clean, kMaxExportNumber, u"")) +
                                                   u": not saved, the name and all its numbers up to " +
                                                   U16(std::to_string(kMaxExportNumber)) + u" are taken");
            for (std::size_t i = 0; !failed && number && i < doc.files.size(); ++i) {
                const std::u16string name = NumberedFileName({}, clean, *number, endings[i]).u16string();
                if (const auto error = sink.Write(name, doc.files[i])) {
                    dr.outcome.Note(Grade::Failed, *error);
                    failed = true;
                    break;
                }
                taken.Take(name);
                dr.written.push_back(result.folder / fs::path(name));
                dr.unencodable.push_back(i < doc.notes.size() ? doc.notes[i].unencodable : 0);
            }
        }
        ++progress.document;
        if (failed) {
            dr.written.clear();
            dr.unencodable.clear();
        }
        if (!p.direct) observer.DocumentDone(progress, dr);
        if (failed) break;
    }

    if (result.cancelled || failed || !opened) {
        if (opened) sink.Abandon();
        ForgetWritten(result);
        if (failed && !p.direct)
            result.outcome.Note(Grade::Failed, u"no output folder was made: " + TextOfPath(result.folder));
    } else {
        sink.Commit(result, endings);
        // A document file has no image to tell: its own outcome says what
        // went wrong writing it.
        if (p.direct)
            for (DocumentResult& d : result.documents)
                for (const auto& m : result.outcome.messages) d.outcome.Note(result.outcome.grade, m);
    }
    if (p.direct)
        for (const DocumentResult& d : result.documents) observer.DocumentDone(progress, d);
    else
        observer.ImageDone(progress, result);
    return result;
}

}  // namespace

std::size_t ImageResult::FilesWritten() const {
    std::size_t n = 0;
    for (const auto& d : documents) n += d.written.size();
    return n;
}

Grade ImageResult::WorstGrade() const {
    Grade g = outcome.grade;
    for (const auto& d : documents) g = std::max(g, d.outcome.grade);
    return g;
}

fs::path OutputFolderFor(const fs::path& image, const std::optional<fs::path>& outputRoot) {
    const fs::path beside = OutputFolder(image);
    return outputRoot ? *outputRoot / beside.filename() : beside;
}

void JoinFoldersThatMeet(std::vector<RunInput>& inputs, const NameRules& rules) {
    std::map<std::u16string, fs::path> first;  // a folder's key -> the folder as first given
    for (RunInput& in : inputs) {
        if (in.folder.empty()) continue;
        const auto [at, added] = first.emplace(NameKey(in.folder.generic_u16string(), rules), in.folder);
        if (!added) in.folder = at->second;
    }
}

std::vector<std::size_t> RunCuts(const std::vector<RunInput>& inputs, std::size_t parts) {
    const std::size_t n = inputs.size();
    // Where each folder is written last: a cut before i is allowed when no
    // folder of the inputs before i comes again from i on.
    std::map<std::u16string, std::size_t> last;
    for (std::size_t i = 0; i < n; ++i) last[inputs[i].folder.generic_u16string()] = i;
    std::vector<std::size_t> weight(n + 1, 0);  // the bytes of the inputs before i
    std::vector<bool> allowed(n + 1, false);
    std::size_t reach = 0;  // the last input a folder seen so far comes again at
    for (std::size_t i = 0; i < n; ++i) {
        allowed[i] = i > 0 && reach < i;
        reach = std::max(reach, last[inputs[i].folder.generic_u16string()]);
        const std::size_t bytes = inputs[i].image ? inputs[i].image->Bytes().size()
                                  : inputs[i].bytes ? inputs[i].bytes->size()
                                                    : 0;
        weight[i + 1] = weight[i] + std::max(bytes, kBlockSize);
    }
    std::vector<std::size_t> cuts;
    for (std::size_t part = 1; part < parts && n > 0; ++part) {
        const std::size_t share = weight[n] / parts * part;
        std::optional<std::size_t> best;
        for (std::size_t i = cuts.empty() ? 1 : cuts.back() + 1; i < n; ++i) {
            if (!allowed[i]) continue;
            const auto distance = [&](std::size_t at) { return weight[at] > share ? weight[at] - share : share - weight[at]; };
            if (!best || distance(i) < distance(*best)) best = i;
        }
        if (best) cuts.push_back(*best);
    }
    return cuts;
}

FolderResult RunInputs(std::vector<RunInput> inputs, const BatchOptions& options, BatchObserver& observer,
                       RunSink& sink, bool numbered, const DiskImage* inMemory) {
    FolderResult result;
    const std::size_t n = inputs.size();
    if (n == 0) return result;
    const unsigned threads =
        static_cast<unsigned>(std::clamp<std::size_t>(options.threads ? options.threads : WorkerCount(), 1, n));
    const std::function<PreparedInput(std::size_t)> task = [&](std::size_t i) {
        return Prepare(inputs[i], inMemory, options, sink);
    };
    const std::function<void(std::size_t, PreparedInput&&)> done = [&](std::size_t i, PreparedInput&& p) {
        result.images.push_back(Deliver(std::move(p), options, observer, sink, numbered ? i + 1 : 0, numbered ? n : 0));
        if (result.images.back().cancelled) result.cancelled = true;
    };
    // Workers stay at most a few images ahead of what has been written, so
    // that a cancel stops the run soon and converted files do not pile up.
    const std::size_t handed = RunOrdered<PreparedInput>(
        n, task, done, [&] { return result.cancelled || observer.Cancelled(); }, threads, 2 * threads);
    if (handed < n) result.cancelled = true;
    return result;
}

}  // namespace wp1
