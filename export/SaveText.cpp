#include "export/SaveText.h"

#include <algorithm>
#include <iterator>

#include "base/Cp1252.h"
#include "base/TextScan.h"
#include "base/wbasic.h"
#include "export/FloatText.h"
#include "view/RichText.h"
#include "view/RtfWriter.h"

namespace wp1 {
namespace {

constexpr std::size_t kEndingCut = 4;  // characters of the chosen name that an ending replaces

bool AnyOfLastFiveIsBrace(std::u16string_view line) {
    const std::size_t from = line.size() > 5 ? line.size() - 5 : 0;
    return line.substr(from).find(u'}') != std::u16string_view::npos;
}

}  // namespace

std::filesystem::path ReplaceEnding(const std::filesystem::path& name, std::u16string_view ending) {
    std::u16string file = name.filename().u16string();
    file.resize(file.size() > kEndingCut ? file.size() - kEndingCut : 0);
    file += ending;
    return name.parent_path() / std::filesystem::path(file);
}

std::u16string ExpandPageNumber(std::u16string_view line) {
    const std::size_t p = line.find(u'%');
    if (p == std::u16string_view::npos) return std::u16string(line);
    std::size_t q = p + 1;
    while (q < line.size() && line[q] >= u'0' && line[q] <= u'9') ++q;
    const std::u16string_view placeholder = line.substr(p, q - p);
    const std::u16string replacement = u" \\pgnstart" + std::u16string(placeholder.substr(1)) + u"\\chpgn ";
    return ReplaceAll(placeholder, replacement, line);
}

std::u16string HeadlineRTF(const std::vector<std::u16string>& controlRtfLines) {
    std::u16string line = controlRtfLines.size() >= 3 ? ExpandPageNumber(controlRtfLines[2]) : std::u16string();
    if (!AnyOfLastFiveIsBrace(line)) line += u'}';
    return line;
}

LineList RtfSaveLines(const TypedPage& page, const FontNames& fonts, bool headerGroup, bool footerGroup) {
    const RichDocument frame = ScreenFrame(fonts);
    LineList doc = WriteRtfLines(frame, page.text.paragraphs);
    LineList lines;
    lines.reserve(doc.size() + 2);
    if (!doc.empty()) lines.push_back(std::move(doc[0]));
    if (headerGroup)
        lines.push_back(std::u16string(kHeaderGroupStart) + HeadlineRTF(WriteRtfLines(frame, page.header.paragraphs)));
    if (footerGroup)
        lines.push_back(std::u16string(kFooterGroupStart) + HeadlineRTF(WriteRtfLines(frame, page.footer.paragraphs)));
    if (doc.size() > 2)
        lines.insert(lines.end(), std::make_move_iterator(doc.begin() + 2), std::make_move_iterator(doc.end()));
    return lines;
}

LineList ShownTextLines(const TypedPage& page) {
    LineList lines;
    lines.reserve(page.header.lines.size() + page.text.lines.size() + page.footer.lines.size());
    ForEachShownLine(page, [&](const std::u16string& line) { lines.push_back(line); });
    return lines;
}

namespace {

// The characters of the shown lines and a line end after each: room enough
// for a file made from them.
std::size_t ShownSize(const TypedPage& page) {
    std::size_t size = 0;
    for (const TypedPart* part : {&page.header, &page.text, &page.footer})
        for (const TypedLine& line : part->lines) size += line.end - line.begin + 3;
    return size;
}

}  // namespace

std::u16string FloatShownText(const TypedPage& page) {
    std::u16string text;
    text.reserve(ShownSize(page));
    ForEachShownLine(page, [&](std::u16string& line) { AppendFloatPlainLine(text, line); });
    FloatPlainJoined(text);
    return text;
}

LineList TextSaveLines(LineList lines, bool asFloat) {
    if (asFloat) {
        FloatPlain(lines);
    } else {
        for (auto& line : lines) std::erase(line, kSoftBreak);
    }
    return lines;
}

LineList TextSaveLines(const TypedPage& page, bool asFloat) { return TextSaveLines(ShownTextLines(page), asFloat); }

namespace {

// Appends a line's bytes in the encoding; returns the characters written as '?'.
std::size_t AppendEncoded(std::u16string_view line, TextEncoding encoding, std::string& out) {
    if (encoding == TextEncoding::Utf8) {
        out += U16ToUtf8(line);
        return 0;
    }
    return AppendCp1252(line, out, '?');
}

// Each line is encoded straight into the bytes, without joining the lines
// first: the CR LF between two lines ends any surrogate pair, so the bytes are
// those of the joined text. forEach(emit) calls emit(text) for each line;
// size: room enough for the bytes, as far as known.
template <class ForEach>
std::string EncodeEachLine(std::size_t size, TextEncoding encoding, std::size_t* unencodable, ForEach forEach) {
    std::string out;
    out.reserve(size);
    std::size_t lost = 0;
    forEach([&](std::u16string_view line) {
        lost += AppendEncoded(line, encoding, out);
        out += "\r\n";
    });
    if (unencodable) *unencodable += lost;
    return out;
}

}  // namespace

std::string EncodeLines(const LineList& lines, TextEncoding encoding, std::size_t* unencodable) {
    std::size_t size = 0;
    for (const auto& line : lines) size += line.size() + 2;
    return EncodeEachLine(size, encoding, unencodable, [&](auto emit) {
        for (const auto& line : lines) emit(line);
    });
}

namespace {

// A shown line as the text file holds it: without its soft breaks. One that
// ends the line is cut off; one anywhere else goes the long way, as
// TextSaveLines takes it out, through kept.
std::u16string_view WithoutSoftBreaks(const std::u16string& line, std::u16string& kept) {
    const std::size_t soft = FindChar(line, kSoftBreak);
    if (soft == std::u16string::npos || soft + 1 == line.size()) return std::u16string_view(line).substr(0, soft);
    kept = line;
    std::erase(kept, kSoftBreak);
    return std::u16string_view(kept);
}

}  // namespace

std::string EncodeShownText(const TypedPage& page, TextEncoding encoding, std::size_t* unencodable) {
    std::u16string kept;
    return EncodeEachLine(ShownSize(page), encoding, unencodable, [&](auto emit) {
        ForEachShownLine(page, [&](const std::u16string& line) { emit(WithoutSoftBreaks(line, kept)); });
    });
}

std::string EncodeText(std::u16string_view text, TextEncoding encoding, std::size_t* unencodable) {
    return EncodeEachLine(text.size() + 2, encoding, unencodable, [&](auto emit) { ForEachLine(text, emit); });
}

bool FieldHasContent(std::span<const std::uint8_t> field) {
    for (const std::uint8_t b : field) {
        if (b == 0) return false;
        if (b != 0x20) return true;
    }
    return false;
}

}  // namespace wp1
