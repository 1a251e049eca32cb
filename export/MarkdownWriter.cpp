// CommonMark: paragraphs, bold and italic, super- and subscripts as inline
// HTML (which CommonMark allows), and a block of lines that each hold the same
// number of decimal tabs as a pipe table with its number columns aligned
// right. Page, pitch, underline and the header and footer lines have no place
// in it and are left out.
#include <span>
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

bool StartsMarkup(char16_t c, bool inTable) {
    switch (c) {
    case u'\\': case u'`': case u'*': case u'_': case u'[': case u']': case u'<': case u'>': case u'&': case u'~':
        return true;
    case u'|': return inTable;
    default: return false;
    }
}

// Backslash escapes for the characters that could start markup anywhere, and
// for those that start a block at the start of a paragraph. Text between the
// escapes is appended in pieces, not character by character.
void AppendEscaped(std::u16string& out, std::u16string_view text, bool paragraphStart, bool inTable) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        bool escape = StartsMarkup(c, inTable);
        if (paragraphStart && i == 0) escape = escape || c == u'#' || c == u'+' || c == u'-' || c == u'=' || c == u'|';
        if (paragraphStart && (c == u'.' || c == u')') && i > 0 && i <= 9) {
            // "1." or "1)" would start an ordered list.
            bool digits = true;
            for (std::size_t k = 0; k < i; ++k) digits = digits && text[k] >= u'0' && text[k] <= u'9';
            escape = escape || digits;
        }
        if (escape) {
            out.append(text.substr(from, i - from));
            out += u'\\';
            from = i;
        }
    }
    out.append(text.substr(from));
}

// One line of inline text; emphasis marks close around the text, not its blanks,
// as CommonMark asks.
std::u16string Inline(const std::vector<Span>& spans, bool inTable) {
    std::vector<std::pair<std::u16string_view, Marks>> parts;
    std::vector<std::u16string> joined;  // the text of equally marked spans in a row
    joined.reserve(spans.size());        // never reallocated: parts view into it
    std::size_t size = 0;
    for (std::size_t s = 0; s < spans.size();) {
        const auto marksOf = [&](std::size_t k) {
            return Marks{spans[k].format.bold, spans[k].format.italic, spans[k].format.vpos};
        };
        const Marks m = marksOf(s);
        std::size_t e = s + 1;
        while (e < spans.size() && marksOf(e) == m) ++e;
        if (e == s + 1) {
            parts.push_back({spans[s].text, m});
        } else {
            std::u16string& t = joined.emplace_back();
            for (std::size_t k = s; k < e; ++k) t += spans[k].text;
            parts.push_back({t, m});
        }
        size += parts.back().first.size();
        s = e;
    }
    std::u16string out;
    out.reserve(size + size / 8 + 16);
    for (const auto& [text, m] : parts) {
        std::size_t a = 0, b = text.size();
        while (a < b && IsBlank(text[a])) ++a;
        while (b > a && IsBlank(text[b - 1])) --b;
        out.append(text.substr(0, a));
        if (a < b) {
            const bool paragraphStart = out.empty();
            if (m.bold) out += u"**";
            if (m.italic) out += u"*";
            if (m.vpos == VerticalPosition::Super) out += u"<sup>";
            if (m.vpos == VerticalPosition::Sub) out += u"<sub>";
            AppendEscaped(out, text.substr(a, b - a), paragraphStart, inTable);
            if (m.vpos == VerticalPosition::Sub) out += u"</sub>";
            if (m.vpos == VerticalPosition::Super) out += u"</sup>";
            if (m.italic) out += u"*";
            if (m.bold) out += u"**";
        }
        out.append(text.substr(b));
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
    s.erase(s.find_last_not_of(u' ') + 1);
    s.erase(0, a);
    return s;
}

void WriteTable(std::u16string& out, std::span<const Para> rows, std::size_t columns) {
    // Markdown tables need a head row; the typed block has none, so it stays empty.
    std::u16string head = u"|", rule = u"|";
    for (std::size_t c = 0; c < columns; ++c) {
        head += u"   |";
        rule += c == 0 ? u" --- |" : u" ---: |";
    }
    out += head + u"\n" + rule + u"\n";
    for (const Para& p : rows) {
        out += u"|";
        for (const auto& cell : Cells(p)) {
            out += u' ';
            out += Trimmed(Inline(cell, true));
            out += u" |";
        }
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
            WriteTable(out, std::span<const Para>(body).subspan(i, end - i), tabs + 1);
            i = end;
            continue;
        }
        std::u16string line = Trimmed(Inline(body[i].spans, false));
        for (char16_t& c : line)
            if (c == u'\t') c = u' ';
        if (!line.empty()) {
            separate();
            out += line;
            out += u'\n';
        }
        ++i;
    }
    return U16ToUtf8(out);
}

}  // namespace wp1
