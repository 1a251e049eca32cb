/*
 * Converts between UTF-16 lines and the bytes of a settings file. Encoding writes a byte-order
 * mark for UTF-8 and for both UTF-16 orders, none for Windows-1252, and ends every line with CR
 * LF. Decoding picks the encoding from the leading mark, reports it through the out parameter,
 * converts the rest and splits it into lines, so a file read and rewritten keeps its encoding.
 */
#include "base/TextFile.h"

#include "base/Cp1252.h"
#include "base/wbasic.h"

namespace wp1 {
namespace {

// Each code unit becomes two bytes, high byte first for big-endian: U+00E9 gives E9 00
// little-endian and 00 E9 big-endian.
void AppendUtf16(std::string& out, std::u16string_view text, bool bigEndian) {
    for (char16_t c : text) {
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
    }
}

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    // A trailing odd byte has no partner and is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        out.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
    }
    return out;
}

// substr clamps to the available bytes, so input shorter than the mark simply compares unequal.
bool StartsWith(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

}  // namespace

std::string EncodeIniLines(const std::vector<std::u16string>& lines, IniEncoding encoding) {
    std::string out;
    switch (encoding) {
    case IniEncoding::Cp1252:
        for (const auto& line : lines) out += EncodeCp1252(line) + "\r\n";
        break;
    case IniEncoding::Utf8:
        out = "\xEF\xBB\xBF";
        for (const auto& line : lines) out += U16ToUtf8(line) + "\r\n";
        break;
    case IniEncoding::Utf16LE:
    case IniEncoding::Utf16BE: {
        const bool be = encoding == IniEncoding::Utf16BE;
        out = be ? "\xFE\xFF" : "\xFF\xFE";
        for (const auto& line : lines) {
            AppendUtf16(out, line, be);
            // The line end is encoded like the text, so UTF-16 files get two-byte CR and LF.
            AppendUtf16(out, u"\r\n", be);
        }
        break;
    }
    }
    return out;
}

std::vector<std::u16string> DecodeIniLines(std::string_view bytes, IniEncoding& encoding) {
    std::u16string text;
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        encoding = IniEncoding::Utf8;
        text = Utf8ToU16(bytes.substr(3));
    } else if (StartsWith(bytes, "\xFF\xFE")) {
        encoding = IniEncoding::Utf16LE;
        text = DecodeUtf16(bytes.substr(2), false);
    } else if (StartsWith(bytes, "\xFE\xFF")) {
        encoding = IniEncoding::Utf16BE;
        text = DecodeUtf16(bytes.substr(2), true);
    } else {
        encoding = IniEncoding::Cp1252;
        text = DecodeCp1252(bytes);
    }

    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // CR LF counts as one line end, so "a\r\nb" gives two lines, while "a\r\rb" gives three
        // with an empty middle one.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    // Text that ends with a line end leaves start at its size and adds no empty last line. Empty
    // input yields no lines.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

}  // namespace wp1
