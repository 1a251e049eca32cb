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

#include "base/SectorFacts.h"

namespace wp1 {

inline constexpr std::size_t kBlockSize = 256;
using TBlock = std::array<std::uint8_t, kBlockSize>;

inline constexpr std::size_t kDirectorySize = 3328;   // blocks 1 to 13
inline constexpr std::size_t kEntrySize = 16;
inline constexpr std::size_t kSlotCount = 128;
inline constexpr std::size_t kListedSlots = 127;      // slot 127 is never examined
inline constexpr std::size_t kBlockMapOffset = 2048;
inline constexpr std::uint16_t kChainLimit = 640;     // a link of 640 or more ends a chain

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

    TDirEntry Entry(std::size_t slot) const;  // slot 0..127
    // The block that follows block n in its chain (n from 1 to 639); 0 for any
    // other n.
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

// The layout of an image: how big its blocks are, how many of them a chain
// can name, where the directory lies, and how its blocks lie on the disk's
// sectors. One value per kind of image.
//
// The reader writes a disk's sectors track by track, each track's sectors in
// the reader's logical order, one block per sector: block n (from 1) is
// sector (n - 1) mod sectorsPerTrack of track (n - 1) div sectorsPerTrack.
struct DiskGeometry {
    std::size_t blockSize = kBlockSize;
    int sectorsPerTrack = 12;
    std::uint16_t blocks = kChainLimit;          // blocks 1 .. blocks-1 can be chained
    std::size_t directorySize = kDirectorySize;  // at the image's start
    std::size_t slotCount = kSlotCount;
    std::size_t listedSlotCount = kListedSlots;

    // Byte offset of block n (counted from 1).
    std::uint64_t BlockOffset(std::uint16_t n) const { return (std::uint64_t{n} - 1) * blockSize; }

    // The sector that holds block n (n from 1).
    SectorAddress SectorOf(std::uint16_t n) const {
        const int i = static_cast<int>(n) - 1;
        return {i / sectorsPerTrack, i % sectorsPerTrack};
    }
    // The block that a sector holds; 0 for a sector no block number can name.
    std::uint16_t BlockAt(SectorAddress a) const {
        if (a.track < 0 || a.sector < 0 || a.sector >= sectorsPerTrack) return 0;
        const long long n = static_cast<long long>(a.track) * sectorsPerTrack + a.sector + 1;
        return n <= 0xFFFF ? static_cast<std::uint16_t>(n) : 0;
    }
    // How many blocks an image of the given size holds, a partial last one counted.
    std::size_t BlocksIn(std::size_t imageBytes) const { return (imageBytes + blockSize - 1) / blockSize; }
};

// The images the flux reader writes of WP-1 disks.
inline constexpr DiskGeometry kWp1Geometry{};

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

// A disk image held in memory. Every read is checked against the image's
// size; a short image reads as if it went on with zero bytes, and what lies
// past its end is reported, never invented.
class DiskImage {
public:
    explicit DiskImage(std::vector<std::uint8_t> bytes, const DiskGeometry& geometry = kWp1Geometry);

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
struct DiskVerdict {
    std::size_t entries = 0;               // document entries checked
    std::vector<std::size_t> invalidSlots; // entries that fail the check
    bool empty = false;                    // the image has no bytes at all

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
