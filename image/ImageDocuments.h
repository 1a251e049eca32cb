// The documents of a disk image, as every front end takes them: which
// directory entries are documents, which are hidden, which are left out and
// why, how each document could be read, and what is wrong with the image as
// a whole. The window, wp1conv's commands, the folder run, the search and the
// browser edition all take an image's documents from here, with these
// messages.
//
// An entry is left out only when it cannot be followed: its name bytes are
// not a name typed on the machine, or its start block lies outside the
// blocks a chain can name. An unusual hidden-flag byte (only 1 means hidden)
// leaves a document a document; it counts toward the verdict on whether the
// image is a WP-1 disk at all. Hidden entries are read too: a command that
// names a document reaches them, a folder run leaves them out and says so.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/Outcome.h"
#include "image/DiskImage.h"
#include "image/Document.h"

namespace wp1 {

struct ImageDocumentOptions {
    // Read an image that does not look like a WP-1 disk all the same, and the
    // entries that cannot be followed (otherwise left out with a note).
    bool anyImage = false;
};

// An entry whose document is not read, and why.
struct LeftOutEntry {
    std::size_t slot = 0;
    std::u16string name;    // the entry's name, blanks trimmed
    std::u16string reason;  // also noted on the image's outcome
};

struct ImageDocuments {
    DiskVerdict verdict;
    // Nothing was read: the image is empty, or it does not look like a WP-1
    // disk and anyImage was not given. The outcome is Fatal then.
    bool refused = false;
    // The image as a whole: a short directory and entries left out make it
    // Damaged; refused makes it Fatal.
    Outcome outcome;
    std::vector<DocumentRow> rows;          // the document list as the window shows it; empty when refused
    std::vector<ImageDocument> documents;   // the rows of kind document, read, in slot order
    std::vector<ImageDocument> hidden;      // the hidden entries, read: reached by their name only
    std::vector<LeftOutEntry> leftOut;      // entries that cannot be followed (none with anyImage)

    // The documents and hidden entries whose name, blanks trimmed, is the
    // given name (trimmed too), in slot order.
    std::vector<const ImageDocument*> Named(std::u16string_view name) const;
    // The document or hidden entry of a slot; nullptr when there is none.
    const ImageDocument* OfSlot(std::size_t slot) const;
};

ImageDocuments ReadImageDocuments(const DiskImage& image, const ImageDocumentOptions& options = {});

// What a folder run says of a hidden entry it leaves out: "hidden, not
// converted; name it to show or extract it".
std::u16string HiddenLeftOutNote();

}  // namespace wp1
