// Where a document's bytes lie on the disk, and which of them are damaged: each
// block of its chain with the sector that holds it (see DiskGeometry), what
// the reader's log says of that sector, what the image lacks of it, and which
// bytes of the document's text stream it gave. From here a bad sector can be
// traced to the lines of text it spoiled (convert/DiskCheck.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/SectorFacts.h"
#include "image/DiskImage.h"
#include "image/Document.h"

namespace wp1 {

// One block of a document's chain.
struct BlockPlace {
    std::uint16_t block = 0;
    SectorAddress sector;
    SectorState sectorState = SectorState::Unknown;  // as the log tells of its sector
    bool pastEnd = false;  // the image ends before the block: it gave no bytes
    bool partial = false;  // the image ends inside the block
    bool header = false;   // some of its bytes are the document's header record
    // The text stream's bytes [streamBegin, streamEnd) came from this block;
    // an empty range stands at the place the block's bytes would have taken.
    std::size_t streamBegin = 0, streamEnd = 0;
    bool afterText = false;  // its bytes all lie after the text's end mark: no line shows them

    bool Damaged() const { return pastEnd || partial || IsMarked(sectorState); }
    // "bad sector 3.7", "missing sector 3.7", "conflicting sector 3.7",
    // "block 40 past the end of the image", "block 40 cut off by the image's end";
    // "" for a sound block.
    std::string Why() const;
};

struct DocumentDamageMap {
    std::vector<BlockPlace> blocks;  // the chain in order, missing blocks included

    std::vector<BlockPlace> Damaged() const;
};

// The places of the document's blocks; doc is the image's document read by
// ReadImageDocument.
DocumentDamageMap MapDocumentDamage(const DiskImage& image, const ImageDocument& doc, const SectorFacts& facts);

// The directory's blocks (1 to 13) whose sectors the log marks or the image
// lacks: damage there can spoil every document.
std::vector<BlockPlace> DirectoryDamage(const DiskImage& image, const SectorFacts& facts);

// The blocks of the image that lie on sectors the log marks, in block order.
std::vector<std::uint16_t> MarkedBlocks(const DiskGeometry& geometry, const SectorFacts& facts);

}  // namespace wp1
