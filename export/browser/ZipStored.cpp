// Zip containers for the browser edition, where libzip is not at hand: the
// same interface as export/Zip.cpp, every entry stored with the same fixed
// date (1980-01-01), so the same entries give the same bytes.
#include <array>
#include <cstdint>

#include "export/Zip.h"

namespace wp1 {
namespace {

// Table-driven CRC-32 as zip headers hold it. The table is built once, on the first call. The
// register starts at all ones and is inverted at the end, so empty data gives 0.
std::uint32_t Crc32(std::string_view data) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char b : data) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Zip fields are little-endian, so the low byte goes first, and U32 writes its low half first.
void U16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void U32(std::string& out, std::uint32_t v) {
    U16(out, v & 0xFFFF);
    U16(out, v >> 16);
}
// A read that does not fit gives 0, which matches no signature, so the walk in UnzipBytes stops at
// the buffer's end.
std::uint32_t Read16(std::string_view s, std::size_t at) {
    return at + 2 <= s.size() ? static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8 : 0;
}
std::uint32_t Read32(std::string_view s, std::size_t at) { return Read16(s, at) | Read16(s, at + 2) << 16; }

// DOS date bits hold the year since 1980 from bit 9, the month from bit 5 and the day in the low
// bits. The time field beside it is written as 0.
constexpr std::uint32_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01

}  // namespace

// Each entry's local header and data go to out. Its central record grows in central and points
// back at the offset taken before that header. Method 0 makes the compressed and plain sizes both
// the data size.
std::string ZipBytes(const std::vector<ZipEntry>& entries) {
    std::string out, central;
    for (const ZipEntry& e : entries) {
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = Crc32(e.data);
        const auto size = static_cast<std::uint32_t>(e.data.size());
        U32(out, 0x04034B50);
        U16(out, 20), U16(out, 0), U16(out, 0), U16(out, 0), U16(out, kDosDate);
        U32(out, crc), U32(out, size), U32(out, size);
        U16(out, static_cast<std::uint32_t>(e.name.size())), U16(out, 0);
        out += e.name;
        out += e.data;
        U32(central, 0x02014B50);
        U16(central, 20), U16(central, 20), U16(central, 0), U16(central, 0), U16(central, 0), U16(central, kDosDate);
        U32(central, crc), U32(central, size), U32(central, size);
        U16(central, static_cast<std::uint32_t>(e.name.size())), U16(central, 0), U16(central, 0);
        U16(central, 0), U16(central, 0), U32(central, 0), U32(central, offset);
        central += e.name;
    }
    const auto centralAt = static_cast<std::uint32_t>(out.size());
    out += central;
    U32(out, 0x06054B50);
    // Disk numbers are 0, then come the entry counts for this disk and in all, which are the same.
    U16(out, 0), U16(out, 0);
    U16(out, static_cast<std::uint32_t>(entries.size())), U16(out, static_cast<std::uint32_t>(entries.size()));
    U32(out, static_cast<std::uint32_t>(central.size())), U32(out, centralAt);
    U16(out, 0);
    return out;
}

// Walks local headers from the start until it meets another signature, such as the central
// directory's, or an entry whose data would run past the end. Entries read before that are kept.
std::vector<ZipEntry> UnzipBytes(std::string_view archive) {
    std::vector<ZipEntry> entries;
    std::size_t at = 0;
    while (Read32(archive, at) == 0x04034B50) {
        const std::uint32_t method = Read16(archive, at + 8);
        const std::uint32_t size = Read32(archive, at + 18);
        const std::uint32_t nameLength = Read16(archive, at + 26), extra = Read16(archive, at + 28);
        const std::size_t nameAt = at + 30, dataAt = nameAt + nameLength + extra;
        if (dataAt + size > archive.size()) break;
        entries.push_back({std::string(archive.substr(nameAt, nameLength)), std::string(archive.substr(dataAt, size)),
                           method == 0});
        at = dataAt + size;
    }
    return entries;
}

}  // namespace wp1
