// A WP-1 document in memory: its header record and its text stream, read from
// the bytes of a document file or of a document's chain on a disk image.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/Outcome.h"
#include "image/DiskImage.h"
#include "image/DocHeader.h"

namespace wp1 {

struct Document {
    // The header record; zero beyond the bytes the file holds, so a short
    // header never shows anything but its own bytes.
    TDocHeader header;
    std::size_t headerBytes = 0;  // kHeaderSize when the record is whole
    // Tab stops of the header's tab area (slots 1 to 10; 0 for none).
    std::array<std::uint16_t, 11> tabStops{};
    // The text stream: the bytes after the tab area's end, then the file's
    // bytes after the header up to and including the end mark 0x0B 0xFF.
    std::vector<std::uint8_t> textStream;
    StreamRead streamEnd = StreamRead::FileEnd;  // EndMark, FileEnd or Empty

    bool HeaderComplete() const { return headerBytes == kHeaderSize; }
};

Document ParseDocument(std::span<const std::uint8_t> file);

// A document file loaded from disk, or why it could not be.
struct LoadedDocument {
    std::optional<Document> document;
    std::string error;   // "PATH: reason" when there is no document
    std::string reason;  // the reason alone, for messages that name the file already
};

LoadedDocument LoadDocumentFile(const std::filesystem::path& file);

// What is wrong with a document as read: a short header, no text, no end mark.
// Damaged at worst: what is there is converted.
Outcome DocumentDamage(const Document& document);

// What is wrong with a document's chain of blocks; done says what was made of
// the rest ("read": "read what is there"; "" says nothing of it). Every
// command that reads documents says "read": what it made of them is its own
// report. A chain none of whose blocks lies inside the image gives the one
// message kNoBlockInside instead.
Outcome ChainOutcome(const DocumentBytes& read, std::u16string_view done = u"read");

inline constexpr std::u16string_view kNoBlockInside = u"no block of the document lies inside the image";

// A document of a disk image, read in memory.
struct ImageDocument {
    std::size_t slot = 0;
    std::u16string name;    // the directory's name, blanks trimmed
    bool hidden = false;    // the entry's hidden flag is 1
    DocumentBytes read;     // the chain's bytes and its damage
    Document document;
    Outcome outcome;        // the chain's damage and the document's; Failed with
                            // kNoBlockInside alone when nothing could be read
};

ImageDocument ReadImageDocument(const DiskImage& image, std::size_t slot);

}  // namespace wp1
