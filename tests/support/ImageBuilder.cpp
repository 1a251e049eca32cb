/*
 * Lays out a WP-1 disk image as one byte vector of 256-byte blocks numbered from 1. Sixteen-byte
 * directory slots start at offset 0, and 128 of them fill 2048 bytes. A big-endian two-byte link
 * per block follows from offset 2048, and data starts at block 14, offset 3328, where the map for
 * 640 blocks ends. AddEntry takes the next slot, allocates consecutive blocks from a running
 * counter, copies the bytes and chains them; the raw setters write fields directly for damaged
 * images.
 */
#include "support/ImageBuilder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "base/Cp1252.h"

namespace wp1::test {

namespace {
constexpr std::size_t kBlock = 256;
constexpr std::size_t kMap = 2048;
}  // namespace

std::vector<std::uint8_t> SlotName(std::u16string_view name) {
    const std::string bytes = EncodeCp1252(name);
    std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
    // resize both cuts an encoding longer than eight bytes and pads a shorter one with blanks.
    out.resize(8, 0x20);
    return out;
}

// At least 13 blocks (3328 bytes), so the directory and the whole map fit; Allocate never grows
// the vector, SetBlock does.
ImageBuilder::ImageBuilder(std::size_t blocks) : bytes_(std::max<std::size_t>(blocks, 13) * kBlock, 0) {}

ImageBuilder& ImageBuilder::SetSlot(std::size_t slot, const std::vector<std::uint8_t>& name8, std::uint8_t hidden,
                                    std::uint16_t startBlock) {
    if (slot >= 128 || name8.size() != 8) throw std::invalid_argument("ImageBuilder: bad slot");
    const std::size_t at = slot * 16;
    std::copy(name8.begin(), name8.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
    bytes_[at + 8] = hidden;
    bytes_[at + 9] = static_cast<std::uint8_t>(startBlock >> 8);
    bytes_[at + 10] = static_cast<std::uint8_t>(startBlock & 0xFF);
    return *this;
}

std::uint16_t ImageBuilder::StartBlockOf(std::size_t slot) const {
    return static_cast<std::uint16_t>((bytes_[slot * 16 + 9] << 8) | bytes_[slot * 16 + 10]);
}

ImageBuilder& ImageBuilder::SetLink(std::uint16_t block, std::uint16_t link) {
    if (block < 1 || block > 640) throw std::invalid_argument("ImageBuilder: bad block for a link");
    // The link of block 1 sits at 2048 and that of block 640 at 3326, high byte first.
    const std::size_t at = kMap - 2 + 2 * std::size_t{block};
    bytes_[at] = static_cast<std::uint8_t>(link >> 8);
    bytes_[at + 1] = static_cast<std::uint8_t>(link & 0xFF);
    return *this;
}

ImageBuilder& ImageBuilder::SetBlock(std::uint16_t block, const std::vector<std::uint8_t>& bytes) {
    if (block < 1 || bytes.size() > kBlock) throw std::invalid_argument("ImageBuilder: bad block");
    const std::size_t at = (std::size_t{block} - 1) * kBlock;
    if (at + kBlock > bytes_.size()) bytes_.resize(at + kBlock, 0);
    // The whole block is zeroed first, so shorter data ends in zeros rather than in older bytes.
    std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at), kBlock, 0);
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
    return *this;
}

std::uint16_t ImageBuilder::Allocate() {
    // Example: ImageBuilder(13) holds 3328 bytes and block 14 would end at 3584, so the first
    // Allocate throws.
    if (nextBlock_ >= 640 || std::size_t{nextBlock_} * kBlock > bytes_.size())
        throw std::length_error("ImageBuilder: disk full");
    return nextBlock_++;
}

std::size_t ImageBuilder::AddEntry(std::u16string_view name, const std::vector<std::uint8_t>& bytes,
                                   std::uint8_t status, std::uint8_t hidden) {
    const std::size_t slot = nextSlot_++;
    std::vector<std::uint8_t> name8 = SlotName(name);
    // A nonzero status replaces the first name byte, as 0xE5 and 0x2A do for deleted and system
    // entries.
    if (status != 0) name8[0] = status;
    std::uint16_t start = 0;
    std::uint16_t previous = 0;
    // Example: 600 bytes take blocks 14, 15 and 16, linked 14 to 15 and 15 to 16; block 16 holds
    // the last 88 bytes and its own link is left untouched. Empty bytes give start block 0 and no
    // links.
    for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
        const std::uint16_t block = Allocate();
        const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(at);
        SetBlock(block, std::vector<std::uint8_t>(from, from + static_cast<std::ptrdiff_t>(std::min(kBlock, bytes.size() - at))));
        if (previous == 0)
            start = block;
        else
            SetLink(previous, block);
        previous = block;
    }
    SetSlot(slot, name8, hidden, start);
    return slot;
}

std::size_t ImageBuilder::AddDocument(std::u16string_view name, const std::vector<std::uint8_t>& bytes, bool hidden) {
    return AddEntry(name, bytes, 0, hidden ? 1 : 0);
}

ImageBuilder& ImageBuilder::AddDeleted(std::u16string_view name, const std::vector<std::uint8_t>& bytes) {
    AddEntry(name, bytes, 0xE5, 0);
    return *this;
}

ImageBuilder& ImageBuilder::AddSystem(std::u16string_view name, const std::vector<std::uint8_t>& bytes) {
    AddEntry(name, bytes, 0x2A, 0);
    return *this;
}

ImageBuilder& ImageBuilder::SkipSlot() {
    ++nextSlot_;
    return *this;
}

ImageBuilder& ImageBuilder::EndDirectory() {
    // Name bytes are 0xF0 then seven zeros, with hidden and start block 0.
    SetSlot(nextSlot_++, {0xF0, 0, 0, 0, 0, 0, 0, 0}, 0, 0);
    return *this;
}

std::vector<std::uint8_t> ImageBuilder::BuildTruncated(std::size_t size) const {
    return std::vector<std::uint8_t>(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(std::min(size, bytes_.size())));
}

void WriteFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened reads as empty, with no error.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace wp1::test
