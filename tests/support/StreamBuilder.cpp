/*
 * Builds byte streams in WP-1 codes for tests, one call at a time. Each method appends to bytes_
 * in call order and returns the builder, so calls chain. Text maps every UTF-16 character through
 * CodeOf and throws on any without a code. The other methods append fixed marker bytes, some
 * followed by caller-given operand bytes that are written unchecked. Format writes 16-bit values
 * low byte first.
 */
#include "support/StreamBuilder.h"

#include <stdexcept>

namespace wp1::test {

int StreamBuilder::CodeOf(char16_t c) {
    // ASCII letters and digits keep their own values. So do the space and the punctuation listed
    // below, so 'A' gives 0x41.
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return c;
    switch (c) {
    case u' ': return 0x20;
    case u'!': case u'"': case u'#': case u'$': case u'%': case u'&': case u'\'': case u'(': case u')':
    case u'+': case u',': case u'-': case u'.': case u'/': case u':': case u';': case u'<': case u'=':
    case u'>': case u'?':
        return c;
    case u'*': return 0x18;
    case u'_': return 0x5F;
    case u'\u00A3': return 0x10;  // £
    case u'\u00A1': return 0x11;  // ¡
    case u'\u00BF': return 0x12;  // ¿
    case u'\u00DF': return 0x13;  // ß
    case u'\u00D1': return 0x14;  // Ñ
    case u'\u00F1': return 0x15;  // ñ
    case u'\u00A5': return 0x16;  // ¥
    case u'\u00D7': return 0x17;  // ×
    case u'\u00B1': return 0x5C;  // ±
    case u'\u00B2': return 0x5E;  // ²
    case u'\u00B0': return 0x60;  // °
    case u'\u00B6': return 0x7D;  // ¶
    case u'\u00A7': return 0x7E;  // §
    case u'\u00B3': return 0x7F;  // ³
    case u'\u2260': return 0x90;  // ≠
    case u'\u00AE': return 0x91;  // ®
    case u'\u222B': return 0x92;  // ∫
    case u'\u221A': return 0x93;  // √
    case u'\u00F7': return 0x98;  // ÷
    case u'|': return 0x9B;
    case u'\u00A9': return 0x9D;  // ©
    case u'\u03C3': return 0x9E;  // σ
    case u'\u03C4': return 0x9F;  // τ
    case u'\u00C4': return 0xA2;  // Ä
    case u'\u00E4': return 0xA3;  // ä
    case u'\u00DC': return 0xAB;  // Ü
    case u'\u03B4': return 0xAC;  // δ
    case u'\u03B3': return 0xB0;  // γ
    case u'\u221E': return 0xB2;  // ∞
    case u'\u2190': return 0xB5;  // ←
    case u'\u00D6': return 0xB6;  // Ö
    case u'\u03A0': return 0xBA;  // Π
    case u'\u00FC': return 0xBB;  // ü
    case u'\u03A9': return 0xBC;  // Ω
    case u'~': return 0xBE;
    case u'\u2192': return 0xC4;  // →
    case u'\u03A3': return 0xC3;  // Σ
    case u'\u0394': return 0xC7;  // Δ
    case u'\u2020': return 0xCB;  // †
    case u'{': return 0xCC;
    case u'}': return 0xCD;
    case u'\u03B8': return 0xD0;  // θ
    case u'\u03B1': return 0xD1;  // α
    case u'\u03B2': return 0xD2;  // β
    case u'\u03B5': return 0xD5;  // ε
    case u'\u03BB': return 0xD7;  // λ
    case u'\u03C0': return 0xDA;  // π
    case u'\u03C9': return 0xDC;  // ω
    case u'\u03BC': return 0xDD;  // μ
    case u'\u03C1': return 0xE0;  // ρ
    case u'\u00E8': return 0xE2;  // è
    case u'\u00E9': return 0xE4;  // é
    case u'\u00F6': return 0xE6;  // ö
    case u'\u00E7': return 0xE8;  // ç
    // Any character not listed returns -1, which Text rejects.
    default: return -1;
    }
}

StreamBuilder& StreamBuilder::Text(std::u16string_view text) {
    for (char16_t c : text) {
        const int code = CodeOf(c);
        // Characters before the rejected one are already appended. Text(u"ab€") leaves 'a' and 'b'
        // in bytes_ before it throws.
        if (code < 0) throw std::invalid_argument("StreamBuilder::Text: character without a WP-1 code");
        bytes_.push_back(static_cast<std::uint8_t>(code));
    }
    return *this;
}

StreamBuilder& StreamBuilder::Byte(std::uint8_t b) {
    bytes_.push_back(b);
    return *this;
}

StreamBuilder& StreamBuilder::Bytes(std::initializer_list<std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes);
    return *this;
}

StreamBuilder& StreamBuilder::Append(const std::vector<std::uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

StreamBuilder& StreamBuilder::Blanks(int n) {
    // Appends n copies of 0x20, the same byte Text writes for a space.
    bytes_.insert(bytes_.end(), static_cast<std::size_t>(n), 0x20);
    return *this;
}

StreamBuilder& StreamBuilder::Spaces(int n) {
    // Appends n copies of 0xF4, a different byte from the one Blanks writes.
    bytes_.insert(bytes_.end(), static_cast<std::size_t>(n), 0xF4);
    return *this;
}

StreamBuilder& StreamBuilder::LineStart() { return Byte(0x0F); }
// Writes 0x0B followed by the same byte LineStart writes.
StreamBuilder& StreamBuilder::SoftBreak() { return Bytes({0x0B, 0x0F}); }
StreamBuilder& StreamBuilder::ParagraphEnd() { return Byte(0x02); }
StreamBuilder& StreamBuilder::Centre() { return Byte(0x09); }
StreamBuilder& StreamBuilder::Right() { return Byte(0x0A); }
StreamBuilder& StreamBuilder::PageBreak() { return Byte(0x0E); }
StreamBuilder& StreamBuilder::Indent() { return Byte(0x1E); }
// The byte is 0x05 plus n, so Keyboard(1) writes 0x06. The cast keeps only the low eight bits.
StreamBuilder& StreamBuilder::Keyboard(int n) { return Byte(static_cast<std::uint8_t>(0x05 + n)); }
StreamBuilder& StreamBuilder::Stop() { return Byte(0x0C); }
StreamBuilder& StreamBuilder::BoldOn() { return Byte(0xF7); }
StreamBuilder& StreamBuilder::BoldOff() { return Byte(0xF8); }
StreamBuilder& StreamBuilder::UnderlineOn() { return Byte(0xF9); }
StreamBuilder& StreamBuilder::UnderlineOff() { return Byte(0xFA); }
// Super, Sub and Overprint write their marker byte and then the given codes unchanged. Accent
// writes its two bytes with no marker.
StreamBuilder& StreamBuilder::Super(std::uint8_t c) { return Bytes({0xFB, c}); }
StreamBuilder& StreamBuilder::Sub(std::uint8_t c) { return Bytes({0xFD, c}); }
StreamBuilder& StreamBuilder::Overprint(std::uint8_t a, std::uint8_t b) { return Bytes({0xF5, a, b}); }
StreamBuilder& StreamBuilder::Accent(std::uint8_t code, std::uint8_t base) { return Bytes({code, base}); }

StreamBuilder& StreamBuilder::Corrupt(const std::vector<std::uint8_t>& run) {
    // Writes 0xFF and then the run verbatim.
    Byte(0xFF);
    return Append(run);
}

StreamBuilder& StreamBuilder::Format(std::uint16_t left, std::uint16_t right, std::uint8_t width,
                                     std::uint8_t spacing, std::uint8_t justify,
                                     std::initializer_list<std::uint16_t> tabs) {
    // Writes 0xF1, then left and right low byte first, then width, spacing and justify. For
    // example, left 300 gives 0x2C, 0x01.
    Byte(0xF1);
    Bytes({static_cast<std::uint8_t>(left & 0xFF), static_cast<std::uint8_t>(left >> 8),
           static_cast<std::uint8_t>(right & 0xFF), static_cast<std::uint8_t>(right >> 8), width, spacing, justify});
    std::size_t n = 0;
    for (std::uint16_t t : tabs) {
        // Only the first ten tabs are written, and any more are dropped.
        if (n == 10) break;
        Bytes({static_cast<std::uint8_t>(t & 0xFF), static_cast<std::uint8_t>(t >> 8)});
        ++n;
    }
    // 0xF2 closes the list only when it holds fewer than ten tabs. Tabs {8, 16} give 1 + 7 + 4 + 1
    // = 13 bytes, and ten tabs give 28 bytes with no 0xF2.
    if (n < 10) Byte(0xF2);
    return *this;
}

// Appends 0x0B and 0xFF.
StreamBuilder& StreamBuilder::End() { return Bytes({0x0B, 0xFF}); }

}  // namespace wp1::test
