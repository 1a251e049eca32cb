// Converting whole disk images, folders of them and document files into
// output files, one file per document and writer.
//
// Every document is read and converted in memory with state of its own. An
// image's files are written into a hidden staging folder beside its output
// folder (".NAME.wp1-partial-PID") that takes the output folder's name when
// the image is done; a cancelled or failed image leaves no output folder, and
// the staging folder of a run that was killed is removed by the next run. The
// files of one document share one number, chosen so that none of them exists.
//
// Front ends present the results: the observer hears of each document and
// image as it is done, may leave damaged documents out and may cancel.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/Outcome.h"
#include "export/Writers.h"
#include "image/DiskImage.h"
#include "image/Document.h"

namespace wp1 {

struct BatchOptions {
    std::vector<const Writer*> writers;  // in the order written; none: nothing is written
    WriteOptions write;
    ConversionOptions conversion;
    FontNames fonts;
    // A folder run leaves out an image whose output folder exists.
    bool skipExisting = true;
    // Convert an image that does not look like a WP-1 disk all the same
    // (otherwise it is refused with the verdict), and the entries that cannot
    // be a WP-1 document's (otherwise left out with a note).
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
    std::vector<DocumentResult> documents;
    bool skipped = false;             // its output folder existed: not converted
    bool cancelled = false;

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
    virtual bool ConvertDamaged(const std::filesystem::path& /*file*/, const ImageDocument& /*document*/) {
        return true;
    }
    virtual void DocumentDone(const BatchProgress& /*progress*/, const DocumentResult& /*result*/) {}
    virtual void ImageDone(const BatchProgress& /*progress*/, const ImageResult& /*result*/) {}
    // Asked before each document and image; true ends the run there.
    virtual bool Cancelled() { return false; }
};

// The image path without its last four characters (its ".img"), under
// outputRoot when one is given.
std::filesystem::path OutputFolderFor(const std::filesystem::path& image,
                                      const std::optional<std::filesystem::path>& outputRoot = std::nullopt);

// The disk images of a folder (".img" in any letter case), in natural order
// (d1, d2, d10).
std::vector<std::filesystem::path> ImagesInFolder(const std::filesystem::path& folder);

// True when a comes before b in natural order: runs of digits compare by
// their value, the rest by character.
bool NaturalLess(const std::filesystem::path& a, const std::filesystem::path& b);

// Converts every document of an image held in memory into folder.
// imageFile names the image in results and messages.
ImageResult ConvertImage(const DiskImage& image, const std::filesystem::path& imageFile,
                         const std::filesystem::path& folder, const BatchOptions& options, BatchObserver& observer,
                         std::size_t index = 0, std::size_t count = 0);

// Loads the image file and converts it into folder.
ImageResult ConvertImageFile(const std::filesystem::path& imageFile, const std::filesystem::path& folder,
                             const BatchOptions& options, BatchObserver& observer, std::size_t index = 0,
                             std::size_t count = 0);

// Every image of the folder, each into its output folder (beside it, or under
// outputRoot).
FolderResult ConvertFolder(const std::filesystem::path& folder,
                           const std::optional<std::filesystem::path>& outputRoot, const BatchOptions& options,
                           BatchObserver& observer);

// A document file, its files named after the file's stem, into folder.
DocumentResult ConvertDocumentFile(const std::filesystem::path& file, const std::filesystem::path& folder,
                                   const BatchOptions& options, BatchObserver& observer);

// A document held in memory (read from standard input), its files named
// name, into folder; file names it in the progress.
DocumentResult ConvertDocument(Document document, const std::filesystem::path& file, std::u16string_view name,
                               const std::filesystem::path& folder, const BatchOptions& options,
                               BatchObserver& observer);

// Staging folders of runs that ended without cleaning up (their process is
// gone) in this folder are removed.
void RemoveStaleStaging(const std::filesystem::path& folder);

}  // namespace wp1
