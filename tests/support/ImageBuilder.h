// Writes WP-1 disk images: directory slots, the big-endian block map and the
// 256-byte blocks, including the damage a rescue tool meets (cut-off images,
// cyclic chains, links past the end).
//
//   ImageBuilder img;
//   img.AddDocument("BRIEF", documentBytes);   // slot 0, blocks 14, 15, ...
//   img.AddDeleted("OLD").EndDirectory();
//   std::vector<std::uint8_t> bytes = img.Build();
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace wp1::test {

class ImageBuilder {
public:
    // An image of the given number of blocks (640 for a whole disk), all 0.
    explicit ImageBuilder(std::size_t blocks = 640);

    // Puts the document into free blocks from 14 on, chains them in the map
    // and fills the next free slot. The name is padded with blanks to eight
    // bytes (Windows-1252 text); returns the slot.
    std::size_t AddDocument(std::u16string_view name, const std::vector<std::uint8_t>& bytes, bool hidden = false);
    ImageBuilder& AddDeleted(std::u16string_view name, const std::vector<std::uint8_t>& bytes = {});
    ImageBuilder& AddSystem(std::u16string_view name, const std::vector<std::uint8_t>& bytes = {});
    ImageBuilder& SkipSlot();      // leaves the next slot empty
    ImageBuilder& EndDirectory();  // status 0xF0 in the next slot

    // Raw access for damage and edge cases.
    ImageBuilder& SetSlot(std::size_t slot, const std::vector<std::uint8_t>& name8, std::uint8_t hidden,
                          std::uint16_t startBlock);
    ImageBuilder& SetLink(std::uint16_t block, std::uint16_t link);
    ImageBuilder& SetBlock(std::uint16_t block, const std::vector<std::uint8_t>& bytes);
    std::size_t NextSlot() const { return nextSlot_; }
    std::uint16_t StartBlockOf(std::size_t slot) const;

    std::vector<std::uint8_t> Build() const { return bytes_; }
    // The image cut to size bytes.
    std::vector<std::uint8_t> BuildTruncated(std::size_t size) const;

private:
    std::size_t AddEntry(std::u16string_view name, const std::vector<std::uint8_t>& bytes, std::uint8_t status,
                         std::uint8_t hidden);
    std::uint16_t Allocate();

    std::vector<std::uint8_t> bytes_;
    std::size_t nextSlot_ = 0;
    std::uint16_t nextBlock_ = 14;
};

// Name bytes for a slot: Windows-1252, padded with blanks to eight.
std::vector<std::uint8_t> SlotName(std::u16string_view name);

void WriteFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& file);

}  // namespace wp1::test
