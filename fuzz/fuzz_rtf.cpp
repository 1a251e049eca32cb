// Fuzzes the RTF reader, then the writer on what was read: reading the written
// RTF must give the same document again, and the written RTF must be ASCII.
// Reading for the text alone must give the lines of the document read, also
// for the input taken as a converted body read without its display frame.
// The first byte chooses the input form: even - the rest as 8-bit RTF bytes,
// odd - the rest as UTF-16 (little-endian pairs), as the screen gets it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/Cp1252.h"
#include "view/DisplayRtf.h"
#include "view/PlainText.h"
#include "support/RtfReader.h"
#include "view/RtfWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool wide = (data[0] & 1) != 0;
    ++data;
    --size;
    std::u16string text;
    if (wide) {
        for (std::size_t i = 0; i + 1 < size; i += 2)
            text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    } else {
        text = wp1::DecodeCp1252(std::string_view(reinterpret_cast<const char*>(data), size));
    }
    const wp1::RichDocument doc = wp1::ReadRtf(text);
    const std::vector<std::u16string> lines = wp1::PlainTextLines(doc);
    if (lines.size() != wp1::PlainTextLineCount(doc)) std::abort();
    // Reading for the text alone gives the same lines, and so does reading
    // the input as a converted body without its display frame.
    if (wp1::ReadRtfTextLines(text) != lines) std::abort();
    const wp1::TextLines body = wp1::ReadDisplayBodyText(text);
    std::vector<std::u16string> bodyLines;
    for (std::size_t i = 0; i < body.ends.size(); ++i) bodyLines.emplace_back(body.Line(i));
    if (bodyLines != wp1::PlainTextLines(wp1::ReadRtf(wp1::DisplayRtf(text, wp1::FontNames{}, false)))) std::abort();

    const std::string written = wp1::WriteRtfBytes(doc);
    for (const unsigned char c : written)
        if (c >= 0x80) std::abort();
    wp1::RichDocument again = wp1::ReadRtfBytes(written);
    again.defaultCodePage = doc.defaultCodePage;  // the writer always declares Windows-1252
    if (!(again == doc)) std::abort();
    if (wp1::WriteRtfBytes(again) != written) std::abort();
    return 0;
}
