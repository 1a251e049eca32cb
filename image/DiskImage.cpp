/*
 * Reads a WP-1 image held in memory. The constructor copies the image's first bytes into a
 * TDirectory, and all directory reads go through it: Entry decodes a slot and Link reads the block
 * map. ChainWalk follows Link from a slot's start block, and ReadDocument copies the chained
 * blocks from the image, recording those the image cuts short or lacks. ListDirectory and
 * CheckDisk both scan the listed slots up to the end status, one to build list rows and the other
 * to judge whether the bytes are a WP-1 disk at all. Loading a file and matching its extension
 * complete the entry points.
 */
#include "image/DiskImage.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/Cp1252.h"
#include "image/ByteReader.h"
#include "base/FileIo.h"

namespace wp1 {

// A slot at or past slotCount gives an all-zero entry. Any field the reader cannot reach keeps its
// zero: the name stays zero bytes, and hidden and startBlock read as 0.
TDirEntry TDirectory::Entry(std::size_t slot) const {
    TDirEntry e;
    if (slot >= geometry.slotCount) return e;
    // The reader sees no more than the geometry's directory size, so entry and link reads cannot
    // go past the record.
    const ByteReader r(std::span<const std::uint8_t>(bytes).first(std::min(bytes.size(), geometry.directorySize)));
    const std::size_t at = slot * geometry.entrySize;
    if (auto name = r.Bytes(at, 8)) std::copy(name->begin(), name->end(), e.name.begin());
    e.hidden = r.U8(at + 8).value_or(0);
    e.startBlock = r.U16BE(at + 9).value_or(0);
    return e;
}

std::uint16_t TDirectory::Link(std::uint16_t n) const {
    // The link of block n sits at 2046 + 2n; block 640's place is never consulted.
    if (n < 1 || n >= geometry.blocks) return 0;
    const ByteReader r(std::span<const std::uint8_t>(bytes).first(std::min(bytes.size(), geometry.directorySize)));
    // For n = 14 this reads the big-endian pair at BlockMapOffset() + 24. A pair the reader cannot
    // reach gives 0, which ends the chain.
    return r.U16BE(geometry.BlockMapOffset() - 2 + 2 * std::size_t{n}).value_or(0);
}

namespace {

// Status is tested before the hidden flag, so a system or deleted entry is listed as such whatever
// its hidden byte holds. Only hidden == 1 hides a document.
DocumentRow RowForEntry(const TDirEntry& e, std::size_t slot) {
    switch (e.Status()) {
    case kStatusSystem: return {u"*sysfile", RowKind::SysFile, slot};
    case kStatusDeleted: return {u"*deleted", RowKind::Deleted, slot};
    default: break;
    }
    if (e.hidden == 1) return {u"*hidden", RowKind::Hidden, slot};
    const std::string_view raw(reinterpret_cast<const char*>(e.name.data()), e.name.size());
    return {DecodeCp1252(raw), RowKind::Document, slot};
}

}  // namespace

// The loop stops at the first end-status slot, and later slots are never read. Empty slots are
// skipped without ending the list.
std::vector<DocumentRow> ListDirectory(const TDirectory& dir) {
    std::vector<DocumentRow> rows;
    for (std::size_t slot = 0; slot < dir.geometry.listedSlotCount; ++slot) {
        const TDirEntry e = dir.Entry(slot);
        if (e.Status() == kStatusEnd) break;
        if (e.Status() == kStatusEmpty) continue;
        rows.push_back(RowForEntry(e, slot));
    }
    if (rows.empty()) rows.push_back({u"*image error!", RowKind::ImageError, std::nullopt});
    return rows;
}

const char* RowKindName(RowKind kind) {
    switch (kind) {
    case RowKind::Document: return "document";
    case RowKind::SysFile: return "sysfile";
    case RowKind::Deleted: return "deleted";
    case RowKind::Hidden: return "hidden";
    case RowKind::ImageError: return "error";
    }
    // Reached only for a value outside the enum's named kinds.
    return "error";
}

// A start block of 0, or of blocks or more, gives an empty chain with no cycle. For example, start
// 14 with Link(14) = 15 and Link(15) = 14 gives blocks {14, 15} and cycle = true.
Chain ChainWalk(const TDirectory& dir, std::size_t slot) {
    Chain chain;
    std::vector<bool> taken(dir.geometry.blocks);
    std::uint16_t n = dir.Entry(slot).startBlock;
    // The bound keeps n below blocks, so taken[n] is always in range.
    while (n != 0 && n < dir.geometry.blocks) {
        if (taken[n]) {
            chain.cycle = true;
            break;
        }
        taken[n] = true;
        chain.blocks.push_back(n);
        n = dir.Link(n);
    }
    return chain;
}

// The bytes are not inspected, so every image gets kWp1Geometry.
const DiskGeometry& ImageGeometry(std::span<const std::uint8_t>) { return kWp1Geometry; }

DiskImage::DiskImage(std::vector<std::uint8_t> bytes) : DiskImage(bytes, ImageGeometry(bytes)) {}

DiskImage::DiskImage(std::vector<std::uint8_t> bytes, const DiskGeometry& geometry)
    : geometry_(geometry), bytes_(std::move(bytes)) {
    directory_.geometry = geometry_;
    // Only as many bytes as the image, the geometry and the array all allow are copied. The rest
    // of the directory array keeps its zeros.
    const std::size_t n = std::min({bytes_.size(), geometry_.directorySize, directory_.bytes.size()});
    std::copy_n(bytes_.begin(), n, directory_.bytes.begin());
}

// Returns all eight raw name bytes, including the status byte and any trailing blanks, decoded as
// Windows-1252.
std::u16string DiskImage::EntryName(std::size_t slot) const {
    if (slot >= geometry_.slotCount) return {};
    const TDirEntry e = directory_.Entry(slot);
    const std::string_view raw(reinterpret_cast<const char*>(e.name.data()), e.name.size());
    return DecodeCp1252(raw);
}

// Works out each block's place with BlockOffset. A block starting at or past the image's end adds
// no bytes and is recorded as missing, and the walk goes on to the next chained block.
DocumentBytes DiskImage::ReadDocument(std::size_t slot) const {
    DocumentBytes doc;
    const Chain chain = ChainWalk(directory_, slot);
    doc.blocks = chain.blocks;
    doc.damage.cycle = chain.cycle;
    doc.bytes.reserve(chain.blocks.size() * geometry_.blockSize);
    for (const std::uint16_t n : chain.blocks) {
        const std::uint64_t at = geometry_.BlockOffset(n);
        if (at >= bytes_.size()) {
            doc.damage.missingBlocks.push_back(n);
            continue;
        }
        const std::size_t from = static_cast<std::size_t>(at);
        const std::size_t got = std::min(geometry_.blockSize, bytes_.size() - from);
        // With 256-byte blocks and an image that ends 100 bytes into the block, got is 100. The
        // 100 bytes are kept and the block is recorded as partial.
        if (got < geometry_.blockSize) doc.damage.partialBlock = n;
        doc.bytes.insert(doc.bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(from),
                         bytes_.begin() + static_cast<std::ptrdiff_t>(from + got));
    }
    return doc;
}

// The file fails if it could not be opened or if the read reported any message. In that case image
// stays empty and error and reason are set.
LoadedImage LoadDiskImage(const std::filesystem::path& file) {
    LoadedImage loaded;
    FileRead read = ReadWholeFile(file);
    if (!read.opened || !read.message.empty()) {
        loaded.error = PathMessage(file, read.message);
        loaded.reason = read.message;
        return loaded;
    }
    loaded.image.emplace(std::move(read.bytes));
    return loaded;
}

std::string DiskVerdict::Text() const {
    // The empty case is tested first because LooksLikeWp1 is also false for an empty image, and
    // the entry count would say nothing useful.
    if (empty) return "the image is empty";
    if (LooksLikeWp1()) return {};
    return "does not look like a WP-1 disk image (" + std::to_string(invalidSlots.size()) + " of " +
           std::to_string(entries) + " entries invalid)";
}

DiskVerdict CheckDisk(const DiskImage& image) {
    DiskVerdict v;
    v.empty = image.Bytes().empty();
    const DiskGeometry& g = image.Geometry();
    const std::uint16_t firstDataBlock = g.FirstDataBlock();  // 14
    const TDirectory& dir = image.Directory();
    // Only entries that are neither empty, system nor deleted are counted, which means documents
    // and hidden entries.
    for (std::size_t slot = 0; slot < image.Geometry().listedSlotCount; ++slot) {
        const TDirEntry e = dir.Entry(slot);
        if (e.Status() == kStatusEnd) break;
        if (e.Status() == kStatusEmpty || e.Status() == kStatusSystem || e.Status() == kStatusDeleted) continue;
        ++v.entries;
        // Control bytes, DEL and the five bytes Windows-1252 leaves undefined
        // never stand in a name typed on the machine.
        const bool printable = std::all_of(e.name.begin(), e.name.end(), [](std::uint8_t b) {
            return b >= 0x20 && b != 0x7F && b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D;
        });
        // A start block inside the directory fails: 5 is below the first data block, so the entry
        // becomes both invalid and unusable.
        const bool startOk = e.startBlock >= firstDataBlock && e.startBlock < g.blocks;
        // A hidden byte above 1 makes an entry invalid but not unusable.
        if (!printable || e.hidden > 1 || !startOk) v.invalidSlots.push_back(slot);
        if (!printable || !startOk) v.unusableSlots.push_back(slot);
    }
    return v;
}

// The input is copied into a temporary image. With no entries checked, only a whole directory
// counts, so an empty input gives false.
bool LooksLikeDiskImage(std::span<const std::uint8_t> bytes) {
    const DiskImage image(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    const DiskVerdict verdict = CheckDisk(image);
    if (verdict.entries == 0) return image.DirectoryComplete();
    return verdict.LooksLikeWp1();
}

std::string ShortDirectoryNote(const DiskImage& image) {
    if (image.DirectoryComplete()) return {};
    return "The file ends after " + std::to_string(image.DirectoryBytes()) + " of " +
           std::to_string(image.Geometry().directorySize) + " directory bytes";
}

// Searches from the last dot of the file name alone: "a.tar.gz" gives ".gz", and ".profile" gives
// the whole name.
std::string FileExtension(const std::filesystem::path& file) {
    const std::u8string name = file.filename().u8string();
    const auto dot = name.rfind(u8'.');
    if (dot == std::u8string::npos) return {};
    return std::string(name.begin() + static_cast<std::ptrdiff_t>(dot), name.end());
}

// Lengths must match first, then each byte is compared through std::tolower.
bool HasExtension(const std::filesystem::path& file, std::string_view ext) {
    const std::string own = FileExtension(file);
    return own.size() == ext.size() &&
           std::equal(own.begin(), own.end(), ext.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace wp1
