// Writes WP-1 text streams from readable pieces, for tests, samples, benchmarks
// and fuzz seeds.
//
//   StreamBuilder s;
//   s.Format(10, 70, 24, 1, 0, {5, 20}).LineStart().Centre().Text(u"Brief").ParagraphEnd().End();
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace wp1::test {

class StreamBuilder {
public:
    // Text in the WP-1's own codes: letters, digits and the punctuation it
    // copies, blanks (0x20), umlauts, ß, accented letters it has a code for,
    // Greek letters and maths signs of its code table. A character without a
    // WP-1 code throws std::invalid_argument.
    StreamBuilder& Text(std::u16string_view text);

    StreamBuilder& Byte(std::uint8_t b);
    StreamBuilder& Bytes(std::initializer_list<std::uint8_t> bytes);
    StreamBuilder& Append(const std::vector<std::uint8_t>& bytes);

    StreamBuilder& Blanks(int n = 1);           // 0x20
    StreamBuilder& Spaces(int n = 1);           // 0xF4, the WP-1's fill space
    StreamBuilder& LineStart();                 // 0x0F
    StreamBuilder& SoftBreak();                 // 0x0B 0x0F, line end inside a paragraph
    StreamBuilder& ParagraphEnd();              // 0x02
    StreamBuilder& Centre();                    // 0x09
    StreamBuilder& Right();                     // 0x0A
    StreamBuilder& PageBreak();                 // 0x0E
    StreamBuilder& Indent();                    // 0x1E
    StreamBuilder& Keyboard(int n);             // 0x06, 0x07, 0x08 for keyboards 1 to 3
    StreamBuilder& Stop();                      // 0x0C
    StreamBuilder& BoldOn();                    // 0xF7
    StreamBuilder& BoldOff();                   // 0xF8
    StreamBuilder& UnderlineOn();               // 0xF9
    StreamBuilder& UnderlineOff();              // 0xFA
    StreamBuilder& Super(std::uint8_t c);       // 0xFB c
    StreamBuilder& Sub(std::uint8_t c);         // 0xFD c
    StreamBuilder& Overprint(std::uint8_t a, std::uint8_t b);  // 0xF5 a b
    StreamBuilder& Accent(std::uint8_t code, std::uint8_t base);  // 0x8B..0x8F then the letter
    StreamBuilder& Corrupt(const std::vector<std::uint8_t>& run);  // 0xFF then the run
    // 0xF1 and a format record: margins in columns, width 16/20/24, spacing
    // 1/2/3, justify 1/0, up to ten tab stops in columns, then 0xF2 (left out
    // when ten stops were given).
    StreamBuilder& Format(std::uint16_t left, std::uint16_t right, std::uint8_t width, std::uint8_t spacing,
                          std::uint8_t justify, std::initializer_list<std::uint16_t> tabs = {});
    StreamBuilder& End();                       // 0x0B 0xFF

    const std::vector<std::uint8_t>& Data() const { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }

    // The WP-1 code of a character, or -1 when it has none.
    static int CodeOf(char16_t c);

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace wp1::test
