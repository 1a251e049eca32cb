// A WP-1 floppy image: 256-byte blocks numbered from 1, the first 3328 bytes
// (blocks 1 to 13) being the directory - 128 entry slots and the block map that
// chains each document's blocks.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/DiskGeometry.h"
#include "base/SectorFacts.h"

namespace wp1 {

inline constexpr std::size_t kBlockSize = kWp1Geometry.blockSize;
using TBlock = std::array<std::uint8_t, kBlockSize>;

// The WP-1 disk's figures, for records of a fixed size and for tests; the
// code that reads an image takes them from its DiskGeometry.
inline constexpr std::size_t kDirectorySize = kWp1Geometry.directorySize;  // blocks 1 to 13
inline constexpr std::size_t kEntrySize = kWp1Geometry.entrySize;
inline constexpr std::size_t kSlotCount = kWp1Geometry.slotCount;
inline constexpr std::size_t kListedSlots = kWp1Geometry.listedSlotCount;  // slot 127 is never examined
inline constexpr std::uint16_t kChainLimit = kWp1Geometry.blocks;          // a link of 640 or more ends a chain

// Status byte (first name byte) of a directory slot.
enum DirStatus : std::uint8_t {
    kStatusEmpty = 0x00,    // free slot, lists nothing
    kStatusSystem = 0x2A,   // '*': a system file
    kStatusDeleted = 0xE5,  // a deleted document
    kStatusEnd = 0xF0,      // end of the directory: this and all later slots are unused
};

// One 16-byte directory slot.
struct TDirEntry {
    std::array<std::uint8_t, 8> name{};  // byte 0 is also the status
    std::uint8_t hidden = 0;             // 1 = hidden document
    std::uint16_t startBlock = 0;        // big-endian on disk

    std::uint8_t Status() const { return name[0]; }
};

// The directory record as read from the image. Kept as raw bytes because a
// short read replaces only its start and the rest keeps the former content.
struct TDirectory {
    std::array<std::uint8_t, kDirectorySize> bytes{};
    DiskGeometry geometry = kWp1Geometry;  // how the bytes are laid out

    TDirEntry Entry(std::size_t slot) const;  // slot 0..slotCount-1
    // The block that follows block n in its chain (n from 1 to blocks-1); 0
    // for any other n.
    std::uint16_t Link(std::uint16_t n) const;
};

// What a row of the document list shows.
enum class RowKind { Document, SysFile, Deleted, Hidden, ImageError };

struct DocumentRow {
    std::u16string text;              // exactly as listed, trailing blanks included
    RowKind kind = RowKind::Document;
    std::optional<std::size_t> slot;  // none for the "*image error!" row
};

// The rows of the document list for a directory: one per examined slot that is
// not empty, in slot order, or the single row "*image error!" when every
// examined slot was empty.
std::vector<DocumentRow> ListDirectory(const TDirectory& dir);

// The JSON-style name of a row kind: document, sysfile, deleted, hidden, error.
const char* RowKindName(RowKind kind);

// A chain of blocks as the directory describes it.
struct Chain {
    std::vector<std::uint16_t> blocks;  // in order, each at most once
    bool cycle = false;                 // the map led back to a block already taken
};

// Follows the chain of the slot's start block through the block map. A link of
// 0 or of 640 and more ends it; so does a link back to a block already taken
// (a sound chain visits no block twice), which is marked as a cycle.
Chain ChainWalk(const TDirectory& dir, std::size_t slot);


// What went wrong while a document's chain of blocks was read.
struct ChainDamage {
    std::vector<std::uint16_t> missingBlocks;  // begin at or past the image's end: no bytes
    std::optional<std::uint16_t> partialBlock; // the image ends inside this block: its bytes are kept
    bool cycle = false;                        // the block map leads back into the chain

    bool Any() const { return !missingBlocks.empty() || partialBlock || cycle; }
};

// A document's bytes as its chain of blocks gives them.
struct DocumentBytes {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint16_t> blocks;  // the chain as walked, missing blocks included
    ChainDamage damage;
};

// The geometry of an image of these bytes. The flux reader writes one kind of
// WP-1 image, so every image gets the WP-1 disk's; a second kind is told
// apart here.
const DiskGeometry& ImageGeometry(std::span<const std::uint8_t> bytes);

// A disk image held in memory. Every read is checked against the image's
// size; a short image reads as if it went on with zero bytes, and what lies
// past its end is reported, never invented.
class DiskImage {
public:
    // An image laid out as ImageGeometry finds for its bytes.
    explicit DiskImage(std::vector<std::uint8_t> bytes);
    DiskImage(std::vector<std::uint8_t> bytes, const DiskGeometry& geometry);

    const DiskGeometry& Geometry() const { return geometry_; }
    std::span<const std::uint8_t> Bytes() const { return bytes_; }

    // The directory record: the image's first bytes, zero where it is shorter.
    const TDirectory& Directory() const { return directory_; }
    // How many directory bytes the image holds (the record's size when whole).
    std::size_t DirectoryBytes() const { return std::min(bytes_.size(), geometry_.directorySize); }
    bool DirectoryComplete() const { return DirectoryBytes() == geometry_.directorySize; }

    // The rows of the document list (see ListDirectory).
    std::vector<DocumentRow> Rows() const { return ListDirectory(directory_); }

    // The name of a slot's entry as listed ("" for a slot out of range).
    std::u16string EntryName(std::size_t slot) const;

    // Walks the slot's chain and copies its blocks: missing blocks give no
    // bytes (their links are followed all the same), a partial last block
    // gives the bytes the image has.
    DocumentBytes ReadDocument(std::size_t slot) const;

private:
    DiskGeometry geometry_;
    std::vector<std::uint8_t> bytes_;
    TDirectory directory_;
};

// Whether an image looks like a WP-1 disk, from its directory alone: every
// entry that lists a document (documents and hidden ones) is checked for a
// name of printable characters, a hidden flag of 0 or 1 and a start block
// after the directory and inside the block range. A damaged disk has a few
// bad entries; bytes that never were a WP-1 disk have mostly bad ones.
//
// Of the entries that fail, only those whose name or start block is unusable
// cannot be followed; one with an unusual hidden flag (2, say) is a document
// all the same - only 1 means hidden.
struct DiskVerdict {
    std::size_t entries = 0;                // document entries checked
    std::vector<std::size_t> invalidSlots;  // entries that fail the check
    std::vector<std::size_t> unusableSlots; // of those, the ones that cannot be followed
    bool empty = false;                     // the image has no bytes at all

    // More than half of the entries fail (and there are some), or it is empty.
    bool LooksLikeWp1() const { return !empty && invalidSlots.size() * 2 <= entries; }
    // "does not look like a WP-1 disk image (N of M entries invalid)", or the
    // empty image's note; "" when it looks like one.
    std::string Text() const;
};

DiskVerdict CheckDisk(const DiskImage& image);

// Whether bytes of no named kind (standard input) are a disk image rather
// than a document file: their directory looks like a WP-1 disk's, or they
// hold a whole directory without a single entry (a blank disk).
bool LooksLikeDiskImage(std::span<const std::uint8_t> bytes);

// An image loaded from a file, or why it could not be.
struct LoadedImage {
    std::optional<DiskImage> image;
    std::string error;   // "PATH: reason" when there is no image
    std::string reason;  // the reason alone, for messages that name the file already
};

LoadedImage LoadDiskImage(const std::filesystem::path& file);

// "The file ends after N of 3328 directory bytes", or "" for a whole directory.
std::string ShortDirectoryNote(const DiskImage& image);

// The file name's extension with its dot, from the last dot on ("" when the
// name has none).
std::string FileExtension(const std::filesystem::path& file);

// True when the name ends in the extension, compared without regard to case
// (".img" matches DISK.IMG).
bool HasExtension(const std::filesystem::path& file, std::string_view ext);

}  // namespace wp1
