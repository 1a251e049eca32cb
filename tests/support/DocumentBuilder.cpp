/*
 * Assembles a WP-1 document in memory. The setters write fixed offsets of a 447-byte header record
 * that starts as zeros, or keep the tabs, stream and padding apart. Build then joins the record,
 * the tab list, its end mark and the stream, and pads the result. Setters can be called in any
 * order and again; a later call overwrites the same bytes.
 */
#include "support/DocumentBuilder.h"

#include <algorithm>
#include <stdexcept>

namespace wp1::test {

namespace {

void PutLe16(std::vector<std::uint8_t>& v, std::size_t at, std::uint16_t value) {
    v[at] = static_cast<std::uint8_t>(value & 0xFF);
    v[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Zeroes the whole field before copying, so a shorter second value leaves no bytes of an earlier
// one; a value longer than size throws instead of spilling into the next field.
void PutPart(std::vector<std::uint8_t>& v, std::size_t at, std::size_t size, const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() > size) throw std::invalid_argument("DocumentBuilder: line part too long");
    std::fill(v.begin() + static_cast<std::ptrdiff_t>(at), v.begin() + static_cast<std::ptrdiff_t>(at + size), 0);
    std::copy(bytes.begin(), bytes.end(), v.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

DocumentBuilder& DocumentBuilder::Page(std::uint8_t marginTop, std::uint8_t marginBottom, std::uint8_t spaceTop,
                                       std::uint8_t spaceBottom, std::uint8_t textLines) {
    head_[0] = marginTop;
    head_[2] = marginBottom;
    head_[4] = spaceTop;
    head_[6] = spaceBottom;
    head_[8] = textLines;
    return *this;
}

DocumentBuilder& DocumentBuilder::HeaderLine(const std::vector<std::uint8_t>& prefix,
                                             const std::vector<std::uint8_t>& text) {
    // Stored little-endian, 0xF1F0 gives the bytes F0 F1; the prefix fills offsets 20 to 38 and
    // the text 39 to 223, and the footer repeats this 214 bytes further on.
    PutLe16(head_, 10, 0xF1F0);
    PutPart(head_, 20, 19, prefix);
    PutPart(head_, 39, 185, text);
    return *this;
}

DocumentBuilder& DocumentBuilder::FooterLine(const std::vector<std::uint8_t>& prefix,
                                             const std::vector<std::uint8_t>& text) {
    PutLe16(head_, 224, 0xF1F0);
    PutPart(head_, 234, 19, prefix);
    PutPart(head_, 253, 185, text);
    return *this;
}

DocumentBuilder& DocumentBuilder::Columns(std::uint16_t left, std::uint16_t right, std::uint8_t widthCode,
                                          std::uint8_t spacing, std::uint8_t justify) {
    PutLe16(head_, 440, left);
    PutLe16(head_, 442, right);
    head_[444] = widthCode;
    head_[445] = spacing;
    head_[446] = justify;
    return *this;
}

DocumentBuilder& DocumentBuilder::Tabs(std::initializer_list<std::uint16_t> tabs) {
    if (tabs.size() > 10) throw std::invalid_argument("DocumentBuilder: more than ten tab stops");
    tabs_.assign(tabs);
    return *this;
}

DocumentBuilder& DocumentBuilder::Stream(const std::vector<std::uint8_t>& stream) {
    stream_ = stream;
    return *this;
}

DocumentBuilder& DocumentBuilder::PadTo(std::size_t multiple) {
    // A multiple of 0 becomes 1, which keeps the modulo in Build from dividing by zero and pads
    // nothing.
    padTo_ = std::max<std::size_t>(multiple, 1);
    return *this;
}

std::vector<std::uint8_t> DocumentBuilder::Build() const {
    std::vector<std::uint8_t> out = head_;
    for (std::uint16_t t : tabs_) {
        out.push_back(static_cast<std::uint8_t>(t & 0xFF));
        out.push_back(static_cast<std::uint8_t>(t >> 8));
    }
    // Ten tabs fill the list and take no F2 end mark: 447 + 20 = 467 bytes. With two tabs the
    // record ends at 452, so the first 15 stream bytes still fall inside the 467-byte header.
    if (tabs_.size() < 10) out.push_back(0xF2);
    out.insert(out.end(), stream_.begin(), stream_.end());
    if (out.size() < 467) out.resize(467, 0);
    // Example: 467 bytes with PadTo(256) leave 211 over, so 45 zero bytes bring the file to 512.
    if (out.size() % padTo_ != 0) out.resize(out.size() + padTo_ - out.size() % padTo_, 0);
    return out;
}

}  // namespace wp1::test
