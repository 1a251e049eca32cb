// Writes WP-1 document files: the 467-byte header (page layout, header and
// footer lines, initial format and tab stops) followed by the text stream.
//
//   DocumentBuilder d;
//   d.Page(3, 3, 2, 2, 58).HeaderLine(StreamBuilder().Text(u"Seite %1").Data())
//    .Columns(10, 70, 24).Tabs({5, 20}).Stream(StreamBuilder().Text(u"Hallo").End().Data());
//   std::vector<std::uint8_t> file = d.Build();
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace wp1::test {

class DocumentBuilder {
public:
    // Margins, spaces and text lines per page.
    DocumentBuilder& Page(std::uint8_t marginTop, std::uint8_t marginBottom, std::uint8_t spaceTop,
                          std::uint8_t spaceBottom, std::uint8_t textLines);
    // A header or footer line: marks it present (F0 F1) and puts the stream
    // bytes into its 19-byte prefix and 185-byte text (the rest is 0).
    DocumentBuilder& HeaderLine(const std::vector<std::uint8_t>& prefix, const std::vector<std::uint8_t>& text = {});
    DocumentBuilder& FooterLine(const std::vector<std::uint8_t>& prefix, const std::vector<std::uint8_t>& text = {});
    DocumentBuilder& Columns(std::uint16_t left, std::uint16_t right, std::uint8_t widthCode,
                             std::uint8_t spacing = 1, std::uint8_t justify = 0);
    DocumentBuilder& Tabs(std::initializer_list<std::uint16_t> tabs);  // up to ten, in columns
    // The text stream; its first bytes land in the header behind the tab list.
    DocumentBuilder& Stream(const std::vector<std::uint8_t>& stream);
    // Pads the file with 0 bytes to a multiple of this size (256 for a
    // document as it comes out of a disk image).
    DocumentBuilder& PadTo(std::size_t multiple);

    // The header record and the stream joined; at least 467 bytes.
    std::vector<std::uint8_t> Build() const;

private:
    std::vector<std::uint8_t> head_ = std::vector<std::uint8_t>(447, 0);
    std::vector<std::uint16_t> tabs_;
    std::vector<std::uint8_t> stream_;
    std::size_t padTo_ = 1;
};

}  // namespace wp1::test
