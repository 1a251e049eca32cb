// CommonMark: paragraphs, bold and italic, super- and subscripts as inline
// HTML (which CommonMark allows), and a block of lines that each hold the same
// number of decimal tabs as a pipe table with its number columns aligned
// right. Page, pitch, underline and the header and footer lines have no place
// in it and are left out.
#include <string>

#include "export/LayoutModel.h"
#include "export/LayoutWriters.h"
#include "base/wbasic.h"

namespace wp1 {
namespace {

using namespace layout;

// What Markdown can say of a span.
struct Marks {
    bool bold = false, italic = false;
    VerticalPosition vpos = VerticalPosition::Normal;
    bool operator==(const Marks&) const = default;
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\u00A0'; }

// Backslash escapes for the characters that could start markup anywhere, and
// for those that start a block at the start of a paragraph.
std::u16string Escaped(std::u16string_view text, bool paragraphStart, bool inTable) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        bool escape = c == u'\\' || c == u'`' || c == u'*' || c == u'_' || c == u'[' || c == u']' || c == u'<' ||
                      c == u'>' || c == u'&' || c == u'~' || (inTable && c == u'|');
        if (paragraphStart && i == 0) escape = escape || c == u'#' || c == u'+' || c == u'-' || c == u'=' || c == u'|';
        if (paragraphStart && (c == u'.' || c == u')') && i > 0 && i <= 9) {
            // "1." or "1)" would start an ordered list.
            bool digits = true;
            for (std::size_t k = 0; k < i; ++k) digits = digits && text[k] >= u'0' && text[k] <= u'9';
            escape = escape || digits;
        }
        if (escape) out += u'\\';
        out += c;
    }
    return out;
}

// One line of inline text; emphasis marks close around the text, not its blanks,
// as CommonMark asks.
std::u16string Inline(const std::vector<Span>& spans, bool inTable) {
    std::vector<std::pair<std::u16string, Marks>> parts;
    for (const Span& s : spans) {
        const Marks m{s.format.bold, s.format.italic, s.format.vpos};
        if (!parts.empty() && parts.back().second == m) {
            parts.back().first += s.text;
        } else {
            parts.push_back({s.text, m});
        }
    }
    std::u16string out;
    for (const auto& [text, m] : parts) {
        std::size_t a = 0, b = text.size();
        while (a < b && IsBlank(text[a])) ++a;
        while (b > a && IsBlank(text[b - 1])) --b;
        out += text.substr(0, a);
        if (a < b) {
            std::u16string open, close;
            if (m.bold) open += u"**", close = u"**" + close;
            if (m.italic) open += u"*", close = u"*" + close;
            if (m.vpos == VerticalPosition::Super) open += u"<sup>", close = u"</sup>" + close;
            if (m.vpos == VerticalPosition::Sub) open += u"<sub>", close = u"</sub>" + close;
            out += open + Escaped(std::u16string_view(text).substr(a, b - a), out.empty(), inTable) + close;
        }
        out += text.substr(b);
    }
    return out;
}

// The spans split at the tabs, each cell trimmed.
std::vector<std::vector<Span>> Cells(const Para& p) {
    std::vector<std::vector<Span>> cells(1);
    for (const Span& s : p.spans) {
        std::size_t from = 0;
        for (std::size_t t = s.text.find(u'\t'); ; t = s.text.find(u'\t', from)) {
            const std::u16string piece = s.text.substr(from, t == std::u16string::npos ? t : t - from);
            if (!piece.empty()) cells.back().push_back({piece, s.format});
            if (t == std::u16string::npos) break;
            cells.emplace_back();
            from = t + 1;
        }
    }
    return cells;
}

std::size_t TabCount(const Para& p) {
    std::size_t n = 0;
    for (const Span& s : p.spans)
        for (const char16_t c : s.text) n += c == u'\t';
    return n;
}

std::u16string Trimmed(std::u16string s) {
    const std::size_t a = s.find_first_not_of(u' ');
    if (a == std::u16string::npos) return {};
    return s.substr(a, s.find_last_not_of(u' ') - a + 1);
}

void WriteTable(std::u16string& out, const std::vector<Para>& rows, std::size_t columns) {
    // Markdown tables need a head row; the typed block has none, so it stays empty.
    std::u16string head = u"|", rule = u"|";
    for (std::size_t c = 0; c < columns; ++c) {
        head += u"   |";
        rule += c == 0 ? u" --- |" : u" ---: |";
    }
    out += head + u"\n" + rule + u"\n";
    for (const Para& p : rows) {
        out += u"|";
        for (const auto& cell : Cells(p)) out += u" " + Trimmed(Inline(cell, true)) + u" |";
        out += u"\n";
    }
}

}  // namespace

std::string WriteMarkdown(const LayoutWriterInput& input) {
    SharedLayout own;
    const Layout& layout = LayoutFor(input, own);
    const std::vector<Para>& body = layout.body;
    std::u16string out;
    const auto separate = [&] {
        if (!out.empty()) out += u"\n";
    };
    for (std::size_t i = 0; i < body.size();) {
        const std::size_t tabs = TabCount(body[i]);
        std::size_t end = i + 1;
        while (tabs > 0 && end < body.size() && TabCount(body[end]) == tabs) ++end;
        if (tabs > 0 && end - i >= 2) {
            separate();
            WriteTable(out, std::vector<Para>(body.begin() + static_cast<std::ptrdiff_t>(i),
                                              body.begin() + static_cast<std::ptrdiff_t>(end)),
                       tabs + 1);
            i = end;
            continue;
        }
        std::u16string line = Trimmed(Inline(body[i].spans, false));
        for (char16_t& c : line)
            if (c == u'\t') c = u' ';
        if (!line.empty()) {
            separate();
            out += line + u"\n";
        }
        ++i;
    }
    return U16ToUtf8(out);
}

}  // namespace wp1
