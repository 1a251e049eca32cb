// CommonMark: paragraphs, bold and italic, super- and subscripts as inline
// HTML (which CommonMark allows), and a block of lines that each hold the same
// number of decimal tabs as a pipe table with its number columns aligned
// right. Page, pitch, underline and the header and footer lines have no place
// in it and are left out.
#include <algorithm>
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

// A piece of a span: the text of a table cell.
struct Piece {
    std::u16string_view text;
    const SpanFormat* format;
};

const SpanFormat& FormatOf(const Span& s) { return s.format; }
const SpanFormat& FormatOf(const Piece& p) { return *p.format; }

// One line of inline text, appended to out and trimmed of its outer blanks;
// emphasis marks close around the text, not its blanks, as CommonMark asks.
// Spans of equal marks in a row are joined in scratch first.
template <class Part>
void AppendInline(std::u16string& out, std::span<const Part> parts, bool inTable, std::u16string& scratch) {
    const std::size_t start = out.size();
    const auto marksOf = [&](std::size_t k) {
        const SpanFormat& f = FormatOf(parts[k]);
        return Marks{f.bold, f.italic, f.vpos};
    };
    for (std::size_t s = 0; s < parts.size();) {
        const Marks m = marksOf(s);
        std::size_t e = s + 1;
        while (e < parts.size() && marksOf(e) == m) ++e;
        std::u16string_view text = parts[s].text;
        if (e > s + 1) {
            scratch.clear();
            for (std::size_t k = s; k < e; ++k) scratch += parts[k].text;
            text = scratch;
        }
        s = e;
        std::size_t a = 0, b = text.size();
        while (a < b && IsBlank(text[a])) ++a;
        while (b > a && IsBlank(text[b - 1])) --b;
        out.append(text.substr(0, a));
        if (a < b) {
            const bool paragraphStart = out.size() == start;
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
    // Trimmed of plain blanks at both ends, in place.
    const std::size_t last = out.find_last_not_of(u' ');
    if (last == std::u16string::npos || last < start) {
        out.resize(start);
        return;
    }
    out.resize(last + 1);
    const std::size_t first = out.find_first_not_of(u' ', start);
    out.erase(start, first - start);
}

// The spans split at the tabs.
void SplitCells(const Para& p, std::vector<std::vector<Piece>>& cells) {
    cells.assign(1, {});
    for (const Span& s : p.spans) {
        const std::u16string_view text = s.text;
        std::size_t from = 0;
        for (std::size_t t = text.find(u'\t');; t = text.find(u'\t', from)) {
            const std::u16string_view piece = text.substr(from, t == std::u16string_view::npos ? t : t - from);
            if (!piece.empty()) cells.back().push_back({piece, &s.format});
            if (t == std::u16string_view::npos) break;
            cells.emplace_back();
            from = t + 1;
        }
    }
}

std::size_t TabCount(const Para& p) {
    std::size_t n = 0;
    for (const Span& s : p.spans)
        for (const char16_t c : s.text) n += c == u'\t';
    return n;
}

void WriteTable(std::u16string& out, std::span<const Para> rows, std::size_t columns, std::u16string& scratch) {
    // Markdown tables need a head row; the typed block has none, so it stays empty.
    out += u"|";
    for (std::size_t c = 0; c < columns; ++c) out += u"   |";
    out += u"\n|";
    for (std::size_t c = 0; c < columns; ++c) out += c == 0 ? u" --- |" : u" ---: |";
    out += u"\n";
    std::vector<std::vector<Piece>> cells;
    for (const Para& p : rows) {
        out += u"|";
        SplitCells(p, cells);
        for (const auto& cell : cells) {
            out += u' ';
            AppendInline(out, std::span<const Piece>(cell), true, scratch);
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
    std::u16string scratch;
    const auto separate = [&] {
        if (!out.empty()) out += u"\n";
    };
    for (std::size_t i = 0; i < body.size();) {
        const std::size_t tabs = TabCount(body[i]);
        std::size_t end = i + 1;
        while (tabs > 0 && end < body.size() && TabCount(body[end]) == tabs) ++end;
        if (tabs > 0 && end - i >= 2) {
            separate();
            WriteTable(out, std::span<const Para>(body).subspan(i, end - i), tabs + 1, scratch);
            i = end;
            continue;
        }
        // The line goes in after the blank line that separates it, and out
        // again when it turns out empty.
        const std::size_t before = out.size();
        separate();
        const std::size_t start = out.size();
        AppendInline(out, std::span<const Span>(body[i].spans), false, scratch);
        if (out.size() == start) {
            out.resize(before);
        } else {
            std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), u'\t', u' ');
            out += u'\n';
        }
        ++i;
    }
    return U16ToUtf8(out);
}

}  // namespace wp1
