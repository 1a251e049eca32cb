// A WP-1 document file: the 467-byte header record TDocHeader, whose last bytes
// hold the tab list and the first bytes of the text stream, followed by the
// rest of the text stream up to its end mark 0x0B 0xFF.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace wp1 {

inline constexpr std::size_t kHeaderSize = 467;
inline constexpr std::uint16_t kLineMark = 0xF1F0;  // header/footer line present (bytes F0 F1)

// Byte offsets inside the header record; 16-bit values are little-endian.
namespace hdr {
inline constexpr std::size_t MarginTop = 0;       // upper margin, lines (byte 1 unused)
inline constexpr std::size_t MarginBottom = 2;    // lower margin, lines (byte 3 unused)
inline constexpr std::size_t SpaceTop = 4;        // space below the header line (byte 5 unused)
inline constexpr std::size_t SpaceBottom = 6;     // space above the footer line (byte 7 unused)
inline constexpr std::size_t TextLines = 8;       // lines of text per page (byte 9 unused)
inline constexpr std::size_t HeaderMark = 10;     // 0xF1F0 when the page has a header line
inline constexpr std::size_t HeaderPrefix = 20;   // 19 text-stream bytes
inline constexpr std::size_t HeaderText = 39;     // 185 text-stream bytes
inline constexpr std::size_t FooterMark = 224;    // 0xF1F0 when the page has a footer line
inline constexpr std::size_t FooterPrefix = 234;  // 19 text-stream bytes
inline constexpr std::size_t FooterText = 253;    // 185 text-stream bytes
inline constexpr std::size_t LeftColumn = 440;    // left margin, columns
inline constexpr std::size_t RightColumn = 442;   // right margin, columns
inline constexpr std::size_t WidthCode = 444;     // 16, 20 or 24 (1/240 inch); 0 stands for 24
inline constexpr std::size_t SpacingCode = 445;   // line spacing code
inline constexpr std::size_t JustifyCode = 446;   // justification flag
inline constexpr std::size_t TabArea = 447;       // tab stops up to 0xF2, then text
inline constexpr std::size_t PrefixSize = 19;
inline constexpr std::size_t LineTextSize = 185;
inline constexpr std::size_t TabAreaSize = 20;
}  // namespace hdr

// The header of the document shown last. Kept as its raw record: a short read
// replaces only the start, the rest keeps the values of the document before.
struct TDocHeader {
    std::array<std::uint8_t, kHeaderSize> bytes{};

    std::uint8_t MarginTop() const { return bytes[hdr::MarginTop]; }
    std::uint8_t MarginBottom() const { return bytes[hdr::MarginBottom]; }
    std::uint8_t SpaceTop() const { return bytes[hdr::SpaceTop]; }
    std::uint8_t SpaceBottom() const { return bytes[hdr::SpaceBottom]; }
    std::uint8_t TextLines() const { return bytes[hdr::TextLines]; }
    std::uint16_t HeaderMark() const { return Le16(hdr::HeaderMark); }
    std::span<const std::uint8_t> HeaderPrefix() const { return Part(hdr::HeaderPrefix, hdr::PrefixSize); }
    std::span<const std::uint8_t> HeaderText() const { return Part(hdr::HeaderText, hdr::LineTextSize); }
    std::uint16_t FooterMark() const { return Le16(hdr::FooterMark); }
    std::span<const std::uint8_t> FooterPrefix() const { return Part(hdr::FooterPrefix, hdr::PrefixSize); }
    std::span<const std::uint8_t> FooterText() const { return Part(hdr::FooterText, hdr::LineTextSize); }
    std::uint16_t LeftColumn() const { return Le16(hdr::LeftColumn); }
    std::uint16_t RightColumn() const { return Le16(hdr::RightColumn); }
    std::uint8_t WidthCode() const { return bytes[hdr::WidthCode]; }
    std::uint8_t SpacingCode() const { return bytes[hdr::SpacingCode]; }
    std::uint8_t JustifyCode() const { return bytes[hdr::JustifyCode]; }
    std::span<const std::uint8_t> TabArea() const { return Part(hdr::TabArea, hdr::TabAreaSize); }

    bool HasHeaderLine() const { return HeaderMark() == kLineMark; }
    bool HasFooterLine() const { return FooterMark() == kLineMark; }
    void SetWidthCode(std::uint8_t code) { bytes[hdr::WidthCode] = code; }

private:
    std::uint16_t Le16(std::size_t at) const;
    std::span<const std::uint8_t> Part(std::size_t at, std::size_t n) const {
        return std::span<const std::uint8_t>(bytes).subspan(at, n);
    }
};


// Fills tabStops (slots 1 to 10) from the header's tab area and returns the
// bytes after its 0xF2 byte up to offset 466: the start of the text stream.
// Without a 0xF2 the result is empty.
std::vector<std::uint8_t> ParseTabArea(const TDocHeader& header, std::array<std::uint16_t, 11>& tabStops);

// Appending the file's bytes from offset 467 on to the text buffer.
enum class StreamRead {
    EndMark,    // stopped at the end mark 0x0B 0xFF, which is in the buffer
    FileEnd,    // the file ended without an end mark
    Empty,      // nothing beyond the header: one 0 byte was appended ("File is corrupt.")
};


// Appends bytes of data to textBuffer up to and including the end mark; true
// when the end mark was completed. afterVt says whether the byte before data
// was 0x0B, and is left for the next piece.
bool AppendUntilEndMark(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& textBuffer, bool& afterVt);

// The same assembly for a whole document file held in memory: the bytes from
// offset 467 on are appended up to the end mark (one 0 byte when there are none).
StreamRead AppendTextStream(std::span<const std::uint8_t> file, std::vector<std::uint8_t>& textBuffer);

// The layout summary shown beside the page after a document was displayed.
struct LayoutSummary {
    std::u16string paperName;
    unsigned linesPerPage = 0;  // 8-bit total
    unsigned textLines = 0;
    unsigned cpi = 0;
    unsigned pages = 0;
    unsigned sumLines = 0;
    std::u16string text;  // "%s\r\rlines/page: %d\r..." filled in
};

// The paper name for a total of lines per page.
std::u16string PaperName(unsigned linesPerPage);

// Builds the summary for a header and the number of lines the screen text
// shows. cpi is the pitch for the header's width code.
LayoutSummary MakeLayoutSummary(const TDocHeader& header, std::size_t screenLines, unsigned cpi);

inline constexpr const char16_t* kFileIsCorrupt = u"File is corrupt.";

}  // namespace wp1
