// Searching a shelf of disk images: every document of every image read and
// converted in memory (nothing is written), its lines as the screen shows
// them matched against a pattern. Images are searched one per task on a few
// threads; results come back in the order of the images.
//
// A document's lines are its header line, its text and its footer line, in
// the order a text file holds them. A text line carries the number the
// screen's line-number gutter gives it (counted per page, as the WP-1 counts)
// and its place among the screen's lines, so a front end can open the document
// there.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Outcome.h"
#include "convert/WP1convert.h"
#include "image/DiskImage.h"
#include "image/DocHeader.h"
#include "view/ConvertedDocument.h"

namespace wp1 {

// ---------------------------------------------------------------- finding images

// The disk images named by the inputs: an image file as given, a folder's
// images in natural order (with its subfolders' after them, each in natural
// order, when recursive). Inputs that are neither are problems ("PATH: ...");
// their search goes on without them.
struct ImageList {
    std::vector<std::filesystem::path> images;
    std::vector<std::u16string> problems;
};

ImageList FindImages(const std::vector<std::filesystem::path>& inputs, bool recursive);

// ---------------------------------------------------------------- a document's lines

enum class LinePlace { Header, Text, Footer };

// "header", "text", "footer".
const char* LinePlaceName(LinePlace place);

struct DocumentLine {
    LinePlace place = LinePlace::Text;
    std::size_t screenLine = 0;  // its index among the lines of its part of the screen (from 0)
    unsigned number = 0;         // text: the number of the line-number gutter; header, footer: 1
    unsigned page = 1;           // text: the page the line is on (page breaks counted); else 1
    std::u16string text;         // as a text file holds it: soft line breaks removed
};

// A document of an image read and converted for searching and listing.
struct DocumentText {
    std::size_t slot = 0;
    std::u16string name;               // as listed, blanks trimmed
    std::size_t blocks = 0;            // its chain, missing blocks included
    std::size_t bytes = 0;             // read from the chain
    Outcome outcome;                   // Whole, Damaged (read in part) or Failed (nothing read)
    std::vector<std::uint8_t> stream;  // the text stream (empty when nothing was read)
    LayoutSummary layout;              // paper, lines, pitch, pages (default when nothing was read)
    unsigned pages = 0;                // the pages the text is printed on (0 when nothing was read)
    std::vector<DocumentLine> lines;   // header line, text, footer line
};

// Converts a document for its lines: the conversion the screen shows, in
// memory, without the preview.
// layout gets the layout summary; pages the number of pages the text is
// printed on (page breaks and the header's lines per page).
std::vector<DocumentLine> DocumentLines(const Document& document, const ConversionOptions& options,
                                        LayoutSummary* layout = nullptr, unsigned* pages = nullptr);

// Every document of an image (the rows of kind "document"; entries that cannot
// be a WP-1 document's are left out with a note on the image).
struct ImageText {
    std::filesystem::path image;
    Outcome outcome;  // the image as a whole: Fatal when nothing of it could be used
    std::vector<DocumentText> documents;
};

struct ReadOptions {
    ConversionOptions conversion;
    bool anyImage = false;  // read an image that does not look like a WP-1 disk all the same
};

ImageText ReadImageText(const DiskImage& image, const std::filesystem::path& imageFile, const ReadOptions& options);
ImageText ReadImageFileText(const std::filesystem::path& imageFile, const ReadOptions& options);

// ---------------------------------------------------------------- matching

// Case-insensitive matching folds a character as people type it: letters to
// lower case, Latin letters with accents to their base letter (Ü, ü -> u, é -> e),
// ß to "ss", Æ to "ae", Œ to "oe", Ø to "o". Greek and other letters keep their
// accents; only their case is folded.
std::u16string FoldForSearch(std::u16string_view text);

enum class PatternKind {
    Basic,     // a basic regular expression, as grep takes it by default
    Fixed,     // the text as it is
    Extended,  // an extended regular expression
};

struct PatternError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A pattern ready to match lines.
class LineMatcher {
public:
    // Throws PatternError for a regular expression that does not compile.
    LineMatcher(std::u16string_view pattern, PatternKind kind, bool ignoreCase);
    ~LineMatcher();
    LineMatcher(LineMatcher&&) noexcept;
    LineMatcher& operator=(LineMatcher&&) noexcept;

    // Safe to call from several threads at once.
    bool Matches(std::u16string_view line) const;

    // The indexes of the matching lines, in order: what Matches says of each
    // line. A text (not a regular expression) is looked for in all the lines
    // at once.
    std::vector<std::size_t> MatchingLines(const std::vector<std::u16string_view>& lines) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

// ---------------------------------------------------------------- searching

struct DocumentHits {
    std::size_t slot = 0;
    std::u16string name;
    Outcome outcome;                   // Damaged: searched as far as it could be read
    std::vector<DocumentLine> lines;   // all its lines when one matched (for context), else none
    std::vector<std::size_t> hits;     // indexes into lines of the matching ones, in order
};

struct ImageHits {
    std::filesystem::path image;
    Outcome outcome;                      // Fatal: not searched
    std::size_t documentsSearched = 0;
    std::vector<DocumentHits> documents;  // those that matched, or that were damaged or unreadable

    std::size_t MatchingDocuments() const;
    std::size_t MatchingLines() const;
};

// Searches one image's documents.
ImageHits SearchImageText(ImageText text, const LineMatcher& matcher);

struct SearchProgress {
    std::size_t image = 0;   // images done, from 1
    std::size_t images = 0;  // images of the search
};

struct SearchRun {
    std::vector<ImageHits> images;  // in the order of the list; fewer when cancelled
    bool cancelled = false;
};

// Searches the images, one per task on up to `threads` threads (0: one per
// hardware thread). imageDone hears of each image in list order, on the
// calling thread; cancelled (when given) is asked between images.
SearchRun SearchImages(const std::vector<std::filesystem::path>& images, const LineMatcher& matcher,
                       const ReadOptions& options, const std::function<void(const SearchProgress&, const ImageHits&)>& imageDone = {},
                       const std::function<bool()>& cancelled = {}, unsigned threads = 0);

}  // namespace wp1
