/*
 * Reads fields of a WP-1 document's 467-byte header and builds the text stream from it.
 * ParseTabArea splits the header's tab area into tab stops and the first text bytes.
 * AppendTextStream then adds the file's bytes after the header until the end mark, with
 * AppendUntilEndMark doing the scanning. MakeLayoutSummary turns the header's line counts and a
 * screen line count into the summary text.
 */
#include "image/DocHeader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "image/ByteReader.h"
#include "base/FileIo.h"

namespace wp1 {

// Little-endian, and 0 when the two bytes lie beyond the record.
std::uint16_t TDocHeader::Le16(std::size_t at) const { return ByteReader(bytes).U16LE(at).value_or(0); }


std::vector<std::uint8_t> ParseTabArea(const TDocHeader& header, std::array<std::uint16_t, 11>& tabStops) {
    constexpr std::uint8_t kTabEnd = 0xF2;
    constexpr std::size_t first = hdr::TabArea;   // 447
    constexpr std::size_t last = kHeaderSize - 1; // 466
    const ByteReader r(header.bytes);
    const auto& b = header.bytes;
    const auto textFrom = [&](std::size_t o) { return std::vector<std::uint8_t>(b.begin() + o, b.end()); };

    tabStops[1] = 0;
    if (b[first] == kTabEnd) return textFrom(first + 1);  // no tab stops; slots 2..10 stay

    // The first pair is always a tab stop: its second byte is never the end.
    tabStops[1] = r.U16LE(first).value_or(0);
    // Each stop written zeroes the slot after it, which marks where the list ends.
    tabStops[2] = 0;
    std::size_t k = 1;
    // Odd offsets open a pair and even offsets close it. A stop is read only after both of its
    // bytes have been checked for 0xF2. The offsets 449 to 466 take k from 1 up to 10.
    for (std::size_t o = first + 2; o <= last; ++o) {
        // For example, bytes 0A 00 at 447 and F2 at 449 give tabStops[1] = 10 and tabStops[2] = 0,
        // and the text is offsets 450 to 466. An F2 at 466 gives empty text.
        if (b[o] == kTabEnd) return textFrom(o + 1);
        if (o % 2 == 1) {
            ++k;  // first byte of the next pair
        } else {
            tabStops[k] = r.U16LE(o - 1).value_or(0);
            if (k < 10) tabStops[k + 1] = 0;
        }
    }
    // Reached when no byte from 447 to 466 is 0xF2. The stops are then filled through slot 10.
    return {};
}


bool AppendUntilEndMark(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& textBuffer, bool& afterVt) {
    // The end mark is found first and the bytes up to it appended at once. A
    // 0xFF that does not follow 0x0B is the corrupt-text marker and stays.
    const std::uint8_t* begin = data.data();
    const std::size_t size = data.size();
    std::size_t from = 0;
    while (from < size) {
        const void* hit = std::memchr(begin + from, 0xFF, size - from);
        if (hit == nullptr) break;
        const std::size_t at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - begin);
        // A 0xFF at index 0 counts as the mark's second byte only if the previous piece ended in
        // 0x0B. For example, {41, 0B, FF, 42} appends three bytes and returns true, and the 0x42
        // is left out.
        if (at > 0 ? begin[at - 1] == 0x0B : afterVt) {
            textBuffer.insert(textBuffer.end(), begin, begin + at + 1);
            afterVt = true;
            return true;
        }
        from = at + 1;
    }
    textBuffer.insert(textBuffer.end(), begin, begin + size);
    // An empty piece leaves afterVt as it was, so a 0x0B before it still pairs with a 0xFF in the
    // next piece.
    if (size > 0) afterVt = begin[size - 1] == 0x0B;
    return false;
}

StreamRead AppendTextStream(std::span<const std::uint8_t> file, std::vector<std::uint8_t>& textBuffer) {
    // Only the bytes from offset 467 on are read. Because afterVt starts false, a 0xFF at offset
    // 467 is not taken as a mark here.
    const auto tail = ByteReader(file).Tail(kHeaderSize);
    if (tail.empty()) {
        textBuffer.push_back(0);
        return StreamRead::Empty;
    }
    bool afterVt = false;
    return AppendUntilEndMark(tail, textBuffer, afterVt) ? StreamRead::EndMark : StreamRead::FileEnd;
}

std::u16string PaperName(unsigned linesPerPage) {
    switch (linesPerPage) {
    case 35: return u"DIN A5";
    case 60: return u"DIN B5";
    case 66: return u"predefined";
    case 70: return u"DIN A4";
    case 85: return u"DIN B4";
    default: return u"Format: own";
    }
}

LayoutSummary MakeLayoutSummary(const TDocHeader& header, std::size_t screenLines, unsigned cpi) {
    LayoutSummary s;
    const unsigned total = header.MarginTop() + header.MarginBottom() + header.SpaceTop() + header.SpaceBottom() +
                           header.TextLines() + (header.HasHeaderLine() ? 1u : 0u) +
                           (header.HasFooterLine() ? 1u : 0u);
    // For example, parts summing to 260 give 4, and that total gets "Format: own".
    s.linesPerPage = total % 256;  // added in 8 bits
    s.paperName = PaperName(s.linesPerPage);
    s.textLines = header.TextLines();
    s.cpi = cpi;
    // The screen text's count less one. For example, 130 lines at 60 text lines per page give 2
    // full pages plus 1 for the remainder, so 3 pages.
    s.sumLines = screenLines > 0 ? static_cast<unsigned>(screenLines - 1) : 0;
    if (s.textLines > 0)
        s.pages = s.sumLines / s.textLines + (s.sumLines % s.textLines > 0 ? 1 : 0);
    else
        s.pages = s.sumLines > 0 ? 1 : 0;  // no text area given: everything on one page
    const auto num = [](unsigned v) {
        const std::string d = std::to_string(v);
        return std::u16string(d.begin(), d.end());
    };
    s.text = s.paperName + u"\r\rlines/page: " + num(s.linesPerPage) + u"\rtext area: " + num(s.textLines) +
             u"\r\rCPI " + num(s.cpi) + u"\rpages: " + num(s.pages) + u"\rsum lines: " + num(s.sumLines);
    return s;
}

}  // namespace wp1
