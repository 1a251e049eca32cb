// Converting whole disk images, folders of them and document files into
// output files, one file per document and writer.
//
// A run is a plan and a sink. The plan: inputs -> each image's documents (the
// one reading every front end shares) -> their files' bytes -> file names,
// numbered from the set of names the image's folder already holds, so that
// the files of one document share one number and nothing is probed file by
// file. The sink puts the files somewhere: on disk (batch/DiskSink.h: a
// staging folder beside the output folder that takes its name when the image
// is done, so a cancelled or failed image leaves no output folder), or into a
// zip held in memory (batch/ZipSink.h, the browser edition's download).
//
// Images are read and converted by a few workers, one image each, at most a
// few images ahead of what has been written; each image's files are written,
// and the observer told, on the calling thread in input order, as a serial
// run would tell it. Front ends present the results: the observer hears of
// each document and image as it is done, may leave damaged documents out and
// may cancel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/FileName.h"
#include "base/Outcome.h"
#include "export/Writers.h"
#include "image/DiskImage.h"
#include "image/Document.h"
#include "image/ImageFiles.h"

namespace wp1 {

class RunSink;

struct BatchOptions {
    std::vector<const Writer*> writers;  // in the order written; none: nothing is written
    WriteOptions write;
    ConversionOptions conversion;
    FontNames fonts;
    // A folder run leaves out an image whose output folder exists.
    bool skipExisting = true;
    // Convert an image that does not look like a WP-1 disk all the same
    // (otherwise it is refused with the verdict), and the entries that cannot
    // be followed (otherwise left out with a note).
    bool anyImage = false;
    // Workers of a folder run, one image each; 0: one per processor core.
    unsigned threads = 0;
};

// Where a run stands.
struct BatchProgress {
    std::filesystem::path file;  // the image or document file being converted
    std::size_t image = 0;       // its number in a folder run, from 1; 0 outside one
    std::size_t images = 0;      // images of the folder run
    std::size_t document = 0;    // documents of this image done
    std::size_t documents = 0;   // documents of this image
};

struct DocumentResult {
    std::u16string name;               // as listed, blanks trimmed
    std::optional<std::size_t> slot;   // none for a document file
    Outcome outcome;                   // reading, converting and writing
    bool declined = false;             // damaged, and the observer left it out
    std::vector<std::filesystem::path> written;  // where its files are now
    // For each file of written, in its order: characters its text encoding
    // could not hold, written as '?' (UnencodableText says so).
    std::vector<std::size_t> unencodable;
};

struct ImageResult {
    std::filesystem::path image;
    std::filesystem::path folder;     // its output folder
    Outcome outcome;                  // the image as a whole (unreadable, short directory, writing)
    std::vector<std::u16string> hiddenLeftOut;  // hidden entries, left out (HiddenLeftOutNote)
    std::vector<DocumentResult> documents;
    bool skipped = false;             // its output folder existed: not converted
    bool cancelled = false;
    std::u16string skipReason;        // why it was skipped, when another run holds it

    std::size_t FilesWritten() const;
    // The worst grade of the image and its documents.
    Grade WorstGrade() const;
};

struct FolderResult {
    Outcome outcome;                  // the folder itself (not a folder, cannot be read)
    std::vector<ImageResult> images;  // skipped ones included
    bool cancelled = false;
};

class BatchObserver {
public:
    virtual ~BatchObserver() = default;
    // A document read with damage: true converts what is there (the default).
    // Asked on the thread that started the run.
    virtual bool ConvertDamaged(const std::filesystem::path& /*file*/, const ImageDocument& /*document*/) {
        return true;
    }
    virtual void DocumentDone(const BatchProgress& /*progress*/, const DocumentResult& /*result*/) {}
    virtual void ImageDone(const BatchProgress& /*progress*/, const ImageResult& /*result*/) {}
    // Asked before each document and image; true ends the run there.
    virtual bool Cancelled() { return false; }
};

// One input of a run: a disk image, or (document) a document file.
struct RunInput {
    std::filesystem::path file;    // names it in results and messages
    std::filesystem::path folder;  // where its files go: the image's output folder, a document's folder
    bool document = false;         // a document file: its files are named after the file's stem
    bool skipExisting = false;     // left out when its output folder exists (images of a folder)
    // Its bytes, when they do not come from the file (the browser hands them
    // in, the command line reads standard input).
    std::optional<std::vector<std::uint8_t>> bytes;
    // A document's files are named this instead of the file's stem, when given.
    std::u16string name;
    // The image itself, when the caller holds it for the whole run (the
    // browser keeps every file it was given parsed): read from there rather
    // than from a copy of its bytes.
    const DiskImage* image = nullptr;
};

// Runs the inputs in order into the sink. numbered: the progress numbers the
// inputs from 1 (a folder run), else 0. inMemory: the image of every input,
// when it is held already (one image converted from memory).
FolderResult RunInputs(std::vector<RunInput> inputs, const BatchOptions& options, BatchObserver& observer,
                       RunSink& sink, bool numbered, const DiskImage* inMemory = nullptr);

// Gives the inputs whose output folders meet as one under rules (names that
// differ only in case, where rules ignore case) the folder of the first of
// them, so that their files are numbered as the files of one folder: a zip
// holding "Disk/" and "disk/" would unpack into one folder on a system that
// ignores case, one file over another.
void JoinFoldersThatMeet(std::vector<RunInput>& inputs, const NameRules& rules);

// Where a run of inputs may be cut into parts that run apart, each into a sink
// of its own, so that the parts' files, one part after the other, are the
// files of the whole run: no output folder is written by two parts (the
// numbers a folder's names get depend on every input before it). The index of
// the first input of each part after the first, in order, cutting the inputs'
// bytes (an image counted at least one block) as near to equal shares as the
// folders allow; fewer cuts where they allow no more, none for one part.
std::vector<std::size_t> RunCuts(const std::vector<RunInput>& inputs, std::size_t parts);

// The image path without its last four characters (its ".img"), under
// outputRoot when one is given.
std::filesystem::path OutputFolderFor(const std::filesystem::path& image,
                                      const std::optional<std::filesystem::path>& outputRoot = std::nullopt);

// Converts every document of an image held in memory into folder on disk.
// imageFile names the image in results and messages.
ImageResult ConvertImage(const DiskImage& image, const std::filesystem::path& imageFile,
                         const std::filesystem::path& folder, const BatchOptions& options, BatchObserver& observer);

// Loads the image file and converts it into folder on disk.
ImageResult ConvertImageFile(const std::filesystem::path& imageFile, const std::filesystem::path& folder,
                             const BatchOptions& options, BatchObserver& observer);

// Every image of the folder, each into its output folder on disk (beside it,
// or under outputRoot).
FolderResult ConvertFolder(const std::filesystem::path& folder,
                           const std::optional<std::filesystem::path>& outputRoot, const BatchOptions& options,
                           BatchObserver& observer);

// A document file, its files named after the file's stem, into folder on disk.
DocumentResult ConvertDocumentFile(const std::filesystem::path& file, const std::filesystem::path& folder,
                                   const BatchOptions& options, BatchObserver& observer);

// Staging folders of runs that ended without cleaning up (their process is
// gone) in this folder are removed.
void RemoveStaleStaging(const std::filesystem::path& folder);

}  // namespace wp1
