#include "view/RtfWriter.h"

#include <algorithm>
#include <charconv>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/Cp1252.h"
#include "base/wbasic.h"

namespace wp1 {

namespace {

// The writer appends to a UTF-16 line (WriteRtfLines, RtfEscapeText) or
// straight to the bytes of the file (WriteRtfBytes); what it writes is ASCII,
// so both get the same characters. Nothing is built in temporary strings.
template <class Str>
void Put(Str& out, std::string_view ascii) {
    if constexpr (sizeof(typename Str::value_type) == 1) {
        out.append(ascii);
    } else {
        const std::size_t old = out.size();
        out.resize(old + ascii.size());
        for (std::size_t i = 0; i < ascii.size(); ++i) out[old + i] = static_cast<char16_t>(ascii[i]);
    }
}

// Text known to be ASCII (a run of plain characters or a font name's part).
template <class Str>
void PutAscii(Str& out, std::u16string_view text) {
    if constexpr (sizeof(typename Str::value_type) == 2) {
        out.append(text.data(), text.size());
        return;
    }
    const std::size_t old = out.size();
    out.resize(old + text.size());
    for (std::size_t i = 0; i < text.size(); ++i) out[old + i] = static_cast<typename Str::value_type>(text[i]);
}

template <class Str>
void PutNumber(Str& out, long long v) {
    char digits[24];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), v);
    Put(out, std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

// Control word with a number, e.g. Word(out, "fs", 20) -> "\fs20".
template <class Str>
void Word(Str& out, std::string_view name, long long v) {
    out.push_back('\\');
    Put(out, name);
    PutNumber(out, v);
}

template <class Str>
void HexEscape(Str& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    const char escape[4] = {'\\', '\'', kHex[byte >> 4], kHex[byte & 0xF]};
    Put(out, std::string_view(escape, 4));
}

// \uN? with N the signed 16-bit form of the code unit.
template <class Str>
void UnicodeEscape(Str& out, char16_t c) {
    const long long n = c > 0x7FFF ? static_cast<long long>(c) - 0x10000 : static_cast<long long>(c);
    Word(out, "u", n);
    out.push_back('?');
}

// Characters written as they are: printable ASCII but for the backslash and
// the braces.
constexpr bool IsPlain(char16_t c) { return c >= 0x20 && c < 0x7F && c != u'\\' && c != u'{' && c != u'}'; }

template <class Str>
void AppendEscaped(Str& out, char16_t c) {
    switch (c) {
    case u'\\': Put(out, "\\\\"); return;
    case u'{': Put(out, "\\'7b"); return;  // no literal brace in a paragraph line
    case u'}': Put(out, "\\'7d"); return;
    case kSoftBreak: Put(out, "\\line "); return;
    case u'\t': Put(out, "\\tab "); return;
    case u'\u00A0': Put(out, "\\~"); return;  // non-breaking space
    case u'\u2011': Put(out, "\\_"); return;  // non-breaking hyphen
    case u'\u00AD': Put(out, "\\-"); return;  // optional hyphen
    default: break;
    }
    if (c >= 0x20 && c < 0x7F) {
        out.push_back(static_cast<typename Str::value_type>(c));
        return;
    }
    if (c >= 0x80) {
        if (const auto byte = UnicodeToCp1252(c)) {
            HexEscape(out, *byte);
            return;
        }
    }
    UnicodeEscape(out, c);
}

// Where the run of plain characters from i on ends.
inline std::size_t PlainEnd(std::u16string_view text, std::size_t i) {
    const std::size_t n = text.size();
#if defined(__SSE2__)
    // Eight characters at a time: plain is 0x20..0x7E (compared as signed
    // after a shift of 0x8000) and not one of the three escaped ones.
    const __m128i shift = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i below = _mm_set1_epi16(static_cast<short>(0x20 ^ 0x8000));
    const __m128i above = _mm_set1_epi16(static_cast<short>(0x7E ^ 0x8000));
    const __m128i backslash = _mm_set1_epi16(u'\\'), open = _mm_set1_epi16(u'{'), close = _mm_set1_epi16(u'}');
    for (; i + 8 <= n; i += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const __m128i s = _mm_xor_si128(c, shift);
        __m128i bad = _mm_or_si128(_mm_cmplt_epi16(s, below), _mm_cmpgt_epi16(s, above));
        bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi16(c, backslash),
                                             _mm_or_si128(_mm_cmpeq_epi16(c, open), _mm_cmpeq_epi16(c, close))));
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(bad)))
            return i + static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
    }
#endif
    while (i < n && IsPlain(text[i])) ++i;
    return i;
}

// Runs of plain characters go out whole; the others one by one.
template <class Str>
void PutEscaped(Str& out, std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t j = PlainEnd(text, i);
        if (j > i) PutAscii(out, text.substr(i, j - i));
        if (j == text.size()) break;
        AppendEscaped(out, text[j]);
        i = j + 1;
    }
}

template <class Str>
void ParagraphFormatWords(Str& out, const ParagraphFormat& f) {
    Put(out, "\\pard");
    switch (f.alignment) {
    case Alignment::Left: break;
    case Alignment::Centre: Put(out, "\\qc"); break;
    case Alignment::Right: Put(out, "\\qr"); break;
    case Alignment::Justify: Put(out, "\\qj"); break;
    }
    if (f.marginLeftTwips >= 0) Word(out, "margl", f.marginLeftTwips);
    if (f.marginRightTwips >= 0) Word(out, "margr", f.marginRightTwips);
    if (f.leftIndentTwips != 0) Word(out, "li", f.leftIndentTwips);
    if (f.lineSpacing != 0) Word(out, "sl", f.lineSpacing);
    if (f.lineSpacingMultiple) Put(out, "\\slmult1");
    for (std::size_t i = 0; i < f.tabStopsTwips.size(); ++i) {
        if (i < f.tabStopsDecimal.size() && f.tabStopsDecimal[i]) Put(out, "\\tqdec");
        Word(out, "tx", f.tabStopsTwips[i]);
    }
}

// Control words that change character formatting from `from` to `to`; appends
// the words and leaves `from` equal to `to`.
template <class Str>
void CharFormatWords(Str& out, CharFormat& from, const CharFormat& to, int defaultFont) {
    if ((to.foreground < 0 && from.foreground >= 0) || (to.background < 0 && from.background >= 0)) {
        Put(out, "\\plain");
        from = CharFormat{};
        from.font = defaultFont;
    }
    if (to.font != from.font) Word(out, "f", to.font);
    if (to.sizeHalfPoints != from.sizeHalfPoints) Word(out, "fs", to.sizeHalfPoints);
    if (to.bold != from.bold) Put(out, to.bold ? "\\b" : "\\b0");
    if (to.italic != from.italic) Put(out, to.italic ? "\\i" : "\\i0");
    if (to.underline != from.underline) Put(out, to.underline ? "\\ul" : "\\ul0");
    if (to.vpos != from.vpos) {
        switch (to.vpos) {
        case VerticalPosition::Normal: Put(out, "\\nosupersub"); break;
        case VerticalPosition::Super: Put(out, "\\super"); break;
        case VerticalPosition::Sub: Put(out, "\\sub"); break;
        }
    }
    if (to.background != from.background) Word(out, "cb", to.background);
    if (to.foreground != from.foreground) Word(out, "cf", to.foreground);
    if (to.codePage != from.codePage) Word(out, "cpg", to.codePage);
    from = to;
}

// Writes the lines of a document; Sink takes each finished line through
// Line() and gives the string the next one is written to through Out().
template <class Sink>
class Writer {
public:
    Writer(const RichDocument& doc, const std::vector<Paragraph>& paragraphs, Sink& sink)
        : doc_(doc), paragraphs_(paragraphs), sink_(sink) {}

    void Lines() {
        Prolog(sink_.Out());
        sink_.Line();
        ColorTable(sink_.Out());
        HeadersFooters(sink_.Out());
        sink_.Line();
        if (paragraphs_.empty()) {
            Put(sink_.Out(), "\\pard\\par");
            sink_.Line();
        }
        for (const Paragraph& p : paragraphs_) {
            ParagraphLine(sink_.Out(), p);
            sink_.Line();
        }
        Put(sink_.Out(), "}");
        sink_.Line();
    }

private:
    using Str = typename Sink::String;

    void Prolog(Str& out) const {
        Put(out, "{\\rtf1\\ansi\\ansicpg1252");
        Word(out, "deff", doc_.defaultFont);
        Put(out, "{\\fonttbl");
        for (const FontEntry& f : doc_.fonts) {
            out.push_back('{');
            Word(out, "f", f.number);
            Put(out, "\\fmodern\\fcharset0\\fprq1 ");
            PutEscaped(out, f.name);
            Put(out, ";}");
        }
        out.push_back('}');
    }

    void ColorTable(Str& out) const {
        Put(out, "{\\colortbl");
        for (const RgbColor& c : doc_.colors) {
            if (!c.automatic) {
                Word(out, "red", c.r);
                Word(out, "green", c.g);
                Word(out, "blue", c.b);
            }
            out.push_back(';');
        }
        out.push_back('}');
    }

    void HeadersFooters(Str& out) {
        for (const HeaderFooter& hf : doc_.headersFooters) {
            Put(out, "{\\");
            PutKind(out, hf.kind);
            out.push_back(' ');
            for (const Paragraph& p : hf.paragraphs) ParagraphLine(out, p);
            out.push_back('}');
        }
    }

    // The kind is a control word the reader took from the file ("headerr"):
    // ASCII letters, written as they are.
    static void PutKind(Str& out, std::u16string_view kind) {
        for (const char16_t c : kind) out.push_back(static_cast<typename Str::value_type>(c));
    }

    void ParagraphLine(Str& out, const Paragraph& p) {
        std::size_t text = 0;
        for (const Run& run : p.runs) text += run.text.size();
        // The line's room, taken once: its text, a few words per run and the
        // layout's words.
        sink_.Expect(text + text / 8 + 24 * p.runs.size() + 16 * p.format.tabStopsTwips.size() + 48);
        ParagraphFormatWords(out, p.format);
        if (!p.runs.empty()) {
            // Each line starts from plain formatting, so it stands on its own.
            Put(out, "\\plain");
            CharFormat current;
            current.font = -1;  // the font is always named
            bool first = true;
            for (const Run& run : p.runs) {
                const std::size_t before = out.size();
                CharFormatWords(out, current, run.format, doc_.defaultFont);
                if (first || out.size() != before) out.push_back(' ');  // the blank ends the last word
                first = false;
                PutEscaped(out, run.text);
            }
        }
        Put(out, p.format.pageBreak ? "\\page" : "\\par");
    }

    const RichDocument& doc_;
    const std::vector<Paragraph>& paragraphs_;
    Sink& sink_;
};

// One UTF-16 string per line.
struct LineSink {
    using String = std::u16string;
    std::vector<std::u16string> lines{std::u16string()};
    std::u16string& Out() { return lines.back(); }
    void Line() { lines.emplace_back(); }
    void Expect(std::size_t more) {
        std::u16string& line = lines.back();
        if (line.size() + more > line.capacity()) line.reserve(std::max(line.size() + more, 2 * line.capacity()));
    }
};

// The file's bytes, CR LF after each line.
struct ByteSink {
    using String = std::string;
    std::string bytes;
    std::string& Out() { return bytes; }
    void Line() { bytes += "\r\n"; }
    void Expect(std::size_t /*more*/) {}  // the whole file's room is taken at the start
};

}  // namespace

std::u16string RtfEscapeText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    PutEscaped(out, text);
    return out;
}

std::vector<std::u16string> WriteRtfLines(const RichDocument& doc) { return WriteRtfLines(doc, doc.paragraphs); }

std::vector<std::u16string> WriteRtfLines(const RichDocument& frame, const std::vector<Paragraph>& paragraphs) {
    LineSink sink;
    Writer<LineSink>(frame, paragraphs, sink).Lines();
    sink.lines.pop_back();  // the empty line after the last line end
    return std::move(sink.lines);
}

std::string WriteRtfBytes(const RichDocument& doc) {
    ByteSink sink;
    std::size_t text = 0;
    for (const Paragraph& p : doc.paragraphs)
        for (const Run& run : p.runs) text += run.text.size();
    sink.bytes.reserve(text + text / 4 + 64 * doc.paragraphs.size() + 256);
    Writer<ByteSink>(doc, doc.paragraphs, sink).Lines();
    return std::move(sink.bytes);
}

}  // namespace wp1
