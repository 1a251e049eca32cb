#include "view/DisplayRtf.h"

#include "base/wbasic.h"
#include "convert/TypedPage.h"

namespace wp1 {

std::u16string FontNames::ScreenFontName() const {
    switch (screenFontItem) {
    case 1: return f10;
    case 2: return f12;
    case 3: return f15;
    default: return u"Lucida Sans Typewriter";
    }
}

namespace {

// The seven lines before the body's line: prolog, font table, colour table.
std::vector<std::u16string> FrameLines(const FontNames& fonts) {
    const std::u16string size = U16(std::to_string(2 * kScreenFontSize));  // RTF sizes are half points
    std::vector<std::u16string> lines;
    lines.reserve(8);
    lines.push_back(u"{\\rtf1\\deflang1025\\ansi\\ansicpg1252\\uc1\\fcs0 ");
    lines.push_back(u"{\\fonttbl{\\f0\\fbidi \\fmodern\\fcharset0\\fprq1\\fs" + size + u" " + fonts.ScreenFontName() + u";");
    lines.push_back(u"\\f1\\fbidi \\fmodern\\fcharset0\\fprq1 " + fonts.f10 + u";");
    lines.push_back(u"\\f2\\fbidi \\fmodern\\fcharset0\\fprq1 " + fonts.f12 + u";");
    lines.push_back(u"\\f3\\fbidi \\fmodern\\fcharset0\\fprq1 " + fonts.f15 + u";");
    lines.push_back(u"}}");
    lines.push_back(u"{\\colortbl \\red255\\green0\\blue0;\\red0\\green0\\blue0;\\red255\\green255\\blue0;\\red255\\green255\\blue255;}");
    return lines;
}

// The body's line: the look, the body, the frame's last paragraph end.
std::u16string_view BodyOpen(bool black) { return black ? u"{\\f1\\fs20\\cb3\\cf1 " : u"{\\f0\\fs20\\cb1\\cf2 "; }
constexpr std::u16string_view kBodyClose = u"}\\par}";

}  // namespace

std::vector<std::u16string> DisplayRtfLines(std::u16string_view Body, const FontNames& fonts, bool black) {
    std::vector<std::u16string> lines = FrameLines(fonts);
    std::u16string& body = lines.emplace_back(BodyOpen(black));
    body += Body;
    body += kBodyClose;
    return lines;
}

// Put together in one string sized once: the body, the bulk of it, is copied
// a single time.
std::u16string DisplayRtf(std::u16string_view Body, const FontNames& fonts, bool black) {
    const std::vector<std::u16string> frame = FrameLines(fonts);
    std::size_t size = Body.size() + BodyOpen(black).size() + kBodyClose.size() + 2;
    for (const auto& line : frame) size += line.size() + 2;
    std::u16string out;
    out.reserve(size);
    for (const auto& line : frame) {
        out += line;
        out += u"\r\n";
    }
    out += BodyOpen(black);
    out += Body;
    out += kBodyClose;
    out += u"\r\n";
    return out;
}

RichDocument ScreenFrame(const FontNames& fonts) {
    RichDocument frame;
    // A name ends at its ";" and is trimmed, as the control reads the table.
    const auto name = [](const std::u16string& n) { return TrimBlanks(n.substr(0, n.find(u';'))); };
    frame.fonts = {{0, name(fonts.ScreenFontName())}, {1, name(fonts.f10)}, {2, name(fonts.f12)}, {3, name(fonts.f15)}};
    frame.colors = {{255, 0, 0}, {0, 0, 0}, {255, 255, 0}, {255, 255, 255}};
    return frame;
}

RichDocument ScreenDocument(const TypedPart& part, const FontNames& fonts) {
    RichDocument doc = ScreenFrame(fonts);
    doc.paragraphs = part.paragraphs;
    return doc;
}

}  // namespace wp1
