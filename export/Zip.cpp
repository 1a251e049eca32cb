#include "export/Zip.h"

#include <array>
#include <cstdint>

namespace wp1 {
namespace {

// The few pieces of the zip format a stored archive needs (PKWARE APPNOTE):
// a local header before each entry's bytes, the central directory after
// them, and its end record. No zip library is needed for this, so the writers
// build the same on every system.
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfCentral = 0x06054b50;
constexpr std::uint16_t kVersionNeeded = 10;       // 1.0: stored entries
constexpr std::uint16_t kVersionMadeBy = 0x033f;   // Unix, 6.3
constexpr std::uint16_t kUtf8Name = 1 << 11;       // the name is UTF-8 (not plain ASCII)
constexpr std::uint32_t kFileAttributes = 0100666u << 16;  // a regular file, rw-rw-rw-
// 1 January 1980, 00:00: the first date a zip entry can carry.
constexpr std::uint16_t kDosTime = 0;
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;

// CRC-32 eight bytes at a time ("slicing by 8"): table k gives the CRC of a
// byte followed by k zero bytes, so eight lookups fold in eight bytes at once.
// The bytes of one document pass through here once per archive entry, and the
// bytewise loop was the largest single cost of writing an archive.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

const CrcTables& CrcTable() {
    static const CrcTables tables = [] {
        CrcTables t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        for (std::uint32_t n = 0; n < 256; ++n)
            for (std::size_t k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
        return t;
    }();
    return tables;
}

std::uint32_t Crc32(std::string_view bytes) {
    const CrcTables& t = CrcTable();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    std::uint32_t c = 0xFFFFFFFFu;
    for (; n >= 8; p += 8, n -= 8) {
        // Assembled byte by byte, so the order does not depend on the machine.
        const std::uint32_t lo = c ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                      std::uint32_t{p[3]} << 24);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][p[4]] ^
            t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; n > 0; ++p, --n) c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void Put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

bool Ascii(std::string_view name) {
    for (unsigned char c : name)
        if (c >= 0x80) return false;
    return true;
}

// The fields local and central headers share, from "version needed" to the
// extra field's length.
void PutCommon(std::string& out, const ZipEntry& e, std::uint32_t crc) {
    Put16(out, kVersionNeeded);
    Put16(out, Ascii(e.name) ? 0 : kUtf8Name);
    Put16(out, 0);  // stored
    Put16(out, kDosTime);
    Put16(out, kDosDate);
    Put32(out, crc);
    Put32(out, static_cast<std::uint32_t>(e.data.size()));
    Put32(out, static_cast<std::uint32_t>(e.data.size()));
    Put16(out, static_cast<std::uint32_t>(e.name.size()));
    Put16(out, 0);  // no extra field
}

}  // namespace

std::string ZipBytes(const std::vector<ZipEntry>& entries) {
    // Without the 64-bit extensions, sizes, offsets and counts stay below
    // these limits; our documents are far from them.
    constexpr std::size_t kLimit = 0xFFFFFFFFu;
    std::size_t total = 0;
    for (const ZipEntry& e : entries) total += 2 * e.name.size() + e.data.size() + 100;
    if (entries.size() >= 0xFFFF || total >= kLimit) return {};
    for (const ZipEntry& e : entries)
        if (e.name.empty() || e.name.size() >= 0xFFFF) return {};

    std::string out;
    out.reserve(total);
    std::vector<std::uint32_t> offsets, crcs;
    for (const ZipEntry& e : entries) {
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        crcs.push_back(Crc32(e.data));
        Put32(out, kLocalHeader);
        PutCommon(out, e, crcs.back());
        out += e.name;
        out += e.data;
    }
    const auto central = static_cast<std::uint32_t>(out.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Put32(out, kCentralHeader);
        Put16(out, kVersionMadeBy);
        PutCommon(out, entries[i], crcs[i]);
        Put16(out, 0);  // no comment
        Put16(out, 0);  // disk number
        Put16(out, 0);  // internal attributes
        Put32(out, kFileAttributes);
        Put32(out, offsets[i]);
        out += entries[i].name;
    }
    const auto count = static_cast<std::uint32_t>(entries.size());
    Put32(out, kEndOfCentral);
    Put16(out, 0);  // this disk
    Put16(out, 0);  // the disk of the central directory
    Put16(out, count);
    Put16(out, count);
    Put32(out, static_cast<std::uint32_t>(out.size()) - 4 - 2 - 2 - 2 - 2 - central);
    Put32(out, central);
    Put16(out, 0);  // no comment
    return out;
}

}  // namespace wp1
