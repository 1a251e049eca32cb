// The layout of a disk image: how big its blocks are, how many of them a
// chain can name, where the directory lies, and how its blocks lie on the
// disk's sectors. One value per kind of image; the directory code, the damage
// map, the merge and the reader's log all read it instead of constants.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/SectorFacts.h"

namespace wp1 {

// The reader writes a disk's sectors track by track, each track's sectors in
// the reader's logical order, one block per sector: block n (from 1) is
// sector (n - 1) mod sectorsPerTrack of track (n - 1) div sectorsPerTrack.
struct DiskGeometry {
    std::size_t blockSize = 256;
    int sectorsPerTrack = 12;
    std::uint16_t blocks = 640;         // blocks 1 .. blocks-1 can be chained; a link of blocks or more ends a chain
    std::size_t directorySize = 3328;   // at the image's start: blocks 1 to 13
    std::size_t entrySize = 16;         // one directory slot
    std::size_t slotCount = 128;        // slots of the directory; the block map follows them
    std::size_t listedSlotCount = 127;  // slots examined when the directory is listed

    // Where the block map begins in the directory.
    std::size_t BlockMapOffset() const { return slotCount * entrySize; }
    // The first block after the directory, where a document's chain can start.
    std::uint16_t FirstDataBlock() const { return static_cast<std::uint16_t>(BlocksIn(directorySize) + 1); }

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

}  // namespace wp1
