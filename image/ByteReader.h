// The one reader for binary input (directories, block maps, document headers).
//
// Every read names its offset and byte order and is checked against the end of
// the buffer: a read that does not fit gives no value instead of a made-up 0,
// so callers must decide what a short buffer means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace wp1 {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Size() const { return bytes_.size(); }

    // True when the n bytes from offset lie inside the buffer.
    bool Has(std::size_t offset, std::size_t n) const {
        return offset <= bytes_.size() && n <= bytes_.size() - offset;
    }

    std::optional<std::uint8_t> U8(std::size_t offset) const {
        if (!Has(offset, 1)) return std::nullopt;
        return bytes_[offset];
    }

    // 16-bit value, high byte first (the directory of a disk image).
    std::optional<std::uint16_t> U16BE(std::size_t offset) const {
        if (!Has(offset, 2)) return std::nullopt;
        return static_cast<std::uint16_t>((bytes_[offset] << 8) | bytes_[offset + 1]);
    }

    // 16-bit value, low byte first (document files and text streams).
    std::optional<std::uint16_t> U16LE(std::size_t offset) const {
        if (!Has(offset, 2)) return std::nullopt;
        return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
    }

    // The n bytes from offset, or nothing when they do not all fit.
    std::optional<std::span<const std::uint8_t>> Bytes(std::size_t offset, std::size_t n) const {
        if (!Has(offset, n)) return std::nullopt;
        return bytes_.subspan(offset, n);
    }

    // The bytes from offset to the end (empty when offset is at or past it).
    std::span<const std::uint8_t> Tail(std::size_t offset) const {
        return offset >= bytes_.size() ? std::span<const std::uint8_t>() : bytes_.subspan(offset);
    }

private:
    std::span<const std::uint8_t> bytes_;
};

}  // namespace wp1
