// A WP-1 floppy image: 256-byte blocks numbered from 1, the first 3328 bytes
// (blocks 1 to 13) being the directory - 128 entry slots and the block map that
// chains each document's blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

// Reading the directory of an image file.
struct DirectoryRead {
    bool opened = false;       // false: the image could not be opened, dir unchanged
    std::size_t bytesRead = 0; // replaced the start of the directory
    std::string error;         // system text when fewer than 3328 bytes were read
    bool Complete() const { return opened && bytesRead == kDirectorySize; }
};

// Reads the first 3328 bytes of the image into dir. The bytes that could be
// read replace its start; the rest keeps its former content.
DirectoryRead ReadDirectory(const std::filesystem::path& image, TDirectory& dir);

// The file name's extension with its dot, from the last dot on ("" when the
// name has none).
std::string FileExtension(const std::filesystem::path& file);

// True when the name ends in the extension, compared without regard to case
// (".img" matches DISK.IMG).
bool HasExtension(const std::filesystem::path& file, std::string_view ext);

}  // namespace wp1
