#include "view/RtfWriter.h"

#include <cstdio>

#include "base/Cp1252.h"
#include "base/wbasic.h"

namespace wp1 {

namespace {

std::u16string Num(long long v) { return U16(std::to_string(v)); }

// Control word with a number, e.g. Word(u"fs", 20) -> "\fs20".
std::u16string Word(std::u16string_view name, long long v) { return u"\\" + std::u16string(name) + Num(v); }

std::u16string HexEscape(unsigned char byte) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\'%02x", byte);
    return U16(buf);
}

// \uN? with N the signed 16-bit form of the code unit.
std::u16string UnicodeEscape(char16_t c) {
    const long long n = c > 0x7FFF ? static_cast<long long>(c) - 0x10000 : static_cast<long long>(c);
    return Word(u"u", n) + u"?";
}

void AppendEscaped(std::u16string& out, char16_t c) {
    switch (c) {
    case u'\\': out += u"\\\\"; return;
    case u'{': out += u"\\'7b"; return;  // no literal brace in a paragraph line
    case u'}': out += u"\\'7d"; return;
    case kSoftBreak: out += u"\\line "; return;
    case u'\t': out += u"\\tab "; return;
    case u'\u00A0': out += u"\\~"; return;  // non-breaking space
    case u'\u2011': out += u"\\_"; return;  // non-breaking hyphen
    case u'\u00AD': out += u"\\-"; return;  // optional hyphen
    default: break;
    }
    if (c >= 0x20 && c < 0x7F) {
        out += c;
        return;
    }
    if (c >= 0x80) {
        if (const auto byte = UnicodeToCp1252(c)) {
            out += HexEscape(*byte);
            return;
        }
    }
    out += UnicodeEscape(c);
}

std::u16string ParagraphFormatWords(const ParagraphFormat& f) {
    std::u16string out = u"\\pard";
    switch (f.alignment) {
    case Alignment::Left: break;
    case Alignment::Centre: out += u"\\qc"; break;
    case Alignment::Right: out += u"\\qr"; break;
    case Alignment::Justify: out += u"\\qj"; break;
    }
    if (f.marginLeftTwips >= 0) out += Word(u"margl", f.marginLeftTwips);
    if (f.marginRightTwips >= 0) out += Word(u"margr", f.marginRightTwips);
    if (f.leftIndentTwips != 0) out += Word(u"li", f.leftIndentTwips);
    if (f.lineSpacing != 0) out += Word(u"sl", f.lineSpacing);
    if (f.lineSpacingMultiple) out += u"\\slmult1";
    for (std::size_t i = 0; i < f.tabStopsTwips.size(); ++i) {
        if (i < f.tabStopsDecimal.size() && f.tabStopsDecimal[i]) out += u"\\tqdec";
        out += Word(u"tx", f.tabStopsTwips[i]);
    }
    return out;
}

// Control words that change character formatting from `from` to `to`; returns
// the words and leaves `from` equal to `to`.
std::u16string CharFormatWords(CharFormat& from, const CharFormat& to, int defaultFont) {
    std::u16string out;
    if ((to.foreground < 0 && from.foreground >= 0) || (to.background < 0 && from.background >= 0)) {
        out += u"\\plain";
        from = CharFormat{};
        from.font = defaultFont;
    }
    if (to.font != from.font) out += Word(u"f", to.font);
    if (to.sizeHalfPoints != from.sizeHalfPoints) out += Word(u"fs", to.sizeHalfPoints);
    if (to.bold != from.bold) out += to.bold ? u"\\b" : u"\\b0";
    if (to.italic != from.italic) out += to.italic ? u"\\i" : u"\\i0";
    if (to.underline != from.underline) out += to.underline ? u"\\ul" : u"\\ul0";
    if (to.vpos != from.vpos) {
        switch (to.vpos) {
        case VerticalPosition::Normal: out += u"\\nosupersub"; break;
        case VerticalPosition::Super: out += u"\\super"; break;
        case VerticalPosition::Sub: out += u"\\sub"; break;
        }
    }
    if (to.background != from.background) out += Word(u"cb", to.background);
    if (to.foreground != from.foreground) out += Word(u"cf", to.foreground);
    if (to.codePage != from.codePage) out += Word(u"cpg", to.codePage);
    from = to;
    return out;
}

class Writer {
public:
    explicit Writer(const RichDocument& doc) : doc_(doc) {}

    std::vector<std::u16string> Lines() {
        std::vector<std::u16string> lines;
        lines.push_back(Prolog());
        lines.push_back(ColorTable() + HeadersFooters());
        if (doc_.paragraphs.empty()) lines.push_back(u"\\pard\\par");
        for (const Paragraph& p : doc_.paragraphs) lines.push_back(ParagraphLine(p));
        lines.push_back(u"}");
        return lines;
    }

private:
    std::u16string Prolog() const {
        std::u16string out = u"{\\rtf1\\ansi\\ansicpg1252" + Word(u"deff", doc_.defaultFont) + u"{\\fonttbl";
        for (const FontEntry& f : doc_.fonts)
            out += u"{" + Word(u"f", f.number) + u"\\fmodern\\fcharset0\\fprq1 " + RtfEscapeText(f.name) + u";}";
        out += u"}";
        return out;
    }

    std::u16string ColorTable() const {
        std::u16string out = u"{\\colortbl";
        for (const RgbColor& c : doc_.colors) {
            if (!c.automatic) out += Word(u"red", c.r) + Word(u"green", c.g) + Word(u"blue", c.b);
            out += u";";
        }
        out += u"}";
        return out;
    }

    std::u16string HeadersFooters() {
        std::u16string out;
        for (const HeaderFooter& hf : doc_.headersFooters) {
            out += u"{\\" + hf.kind + u" ";
            for (const Paragraph& p : hf.paragraphs) out += ParagraphLine(p);
            out += u"}";
        }
        return out;
    }

    std::u16string ParagraphLine(const Paragraph& p) {
        std::u16string out = ParagraphFormatWords(p.format);
        if (!p.runs.empty()) {
            // Each line starts from plain formatting, so it stands on its own.
            out += u"\\plain";
            CharFormat current;
            current.font = -1;  // the font is always named
            bool first = true;
            for (const Run& run : p.runs) {
                const std::u16string words = CharFormatWords(current, run.format, doc_.defaultFont);
                if (first || !words.empty()) out += words + u" ";  // the blank ends the last word
                first = false;
                out += RtfEscapeText(run.text);
            }
        }
        out += p.format.pageBreak ? u"\\page" : u"\\par";
        return out;
    }

    const RichDocument& doc_;
};

}  // namespace

std::u16string RtfEscapeText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text) AppendEscaped(out, c);
    return out;
}

std::vector<std::u16string> WriteRtfLines(const RichDocument& doc) { return Writer(doc).Lines(); }

std::string WriteRtfBytes(const RichDocument& doc) {
    const std::vector<std::u16string> lines = WriteRtfLines(doc);
    std::size_t size = 0;
    for (const std::u16string& line : lines) size += line.size() + 2;
    std::string out;
    out.reserve(size);
    for (const std::u16string& line : lines) {
        for (const char16_t c : line) out += static_cast<char>(c);  // the lines are ASCII
        out += "\r\n";
    }
    return out;
}

}  // namespace wp1
