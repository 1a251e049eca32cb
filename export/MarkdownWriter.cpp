// CommonMark, the typed lines as lines: each line of a paragraph ends in a
// hard line break ("\" at its end), blanks that a reader would fold (a run of
// them, or one at the start of a line) are no-break spaces, an empty line is
// one no-break space, so the columns hold in a monospaced view. Bold and
// italic are emphasis; underline, super- and subscripts and the damage marks
// are inline HTML, which CommonMark allows. The header lines stand above a
// rule at the top, the footer lines below a rule at the end; a typed page
// break is a paragraph break. Page size and pitch have no place in it.
#include <string>

#include "base/wbasic.h"
#include "export/LayoutModel.h"
#include "export/LayoutWriters.h"

namespace wp1 {
namespace {

using namespace layout;

constexpr char16_t kNoBreakSpace = u'\u00A0';

bool StartsMarkup(char16_t c) {
    switch (c) {
    case u'\\': case u'`': case u'*': case u'_': case u'[': case u']': case u'<': case u'>': case u'&': case u'~':
    case u'|':
        return true;
    default: return false;
    }
}

// Backslash escapes for the characters that could start markup anywhere, and
// for those that start a block at the start of a line. Blanks a reader would
// fold become no-break spaces: every blank of a run, and one that starts the
// line. lineStart is true while nothing but blanks came before on the line.
void AppendText(std::u16string& out, std::u16string_view text, bool& lineStart) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u' ') {
            const bool run = (i + 1 < text.size() && text[i + 1] == u' ') || (i > 0 && text[i - 1] == u' ') ||
                             (!out.empty() && out.back() == kNoBreakSpace);
            out += lineStart || run ? kNoBreakSpace : u' ';
            continue;
        }
        bool escape = StartsMarkup(c);
        if (lineStart) escape = escape || c == u'#' || c == u'+' || c == u'-' || c == u'=';
        if (lineStart && c >= u'0' && c <= u'9') {
            // "1." or "1)" would start an ordered list.
            std::size_t k = i;
            while (k < text.size() && text[k] >= u'0' && text[k] <= u'9') ++k;
            if (k < text.size() && (text[k] == u'.' || text[k] == u')')) {
                out.append(text.substr(i, k - i));
                out += u'\\';
                i = k - 1;
                lineStart = false;
                continue;
            }
        }
        if (escape) out += u'\\';
        out += c;
        lineStart = false;
    }
}

// A line's text, its marks around each span. Emphasis closes around the text
// of a span, its outer blanks outside, as CommonMark asks.
void AppendLine(std::u16string& out, const Line& line, int pageNumber) {
    bool lineStart = true;
    const std::size_t start = out.size();
    AppendText(out, std::u16string(static_cast<std::size_t>(line.column), u' '), lineStart);
    for (const Span& s : line.spans) {
        std::u16string text = s.text;
        if (s.format.pageNumber) text = Utf8ToU16(std::to_string(pageNumber));
        std::size_t a = 0, b = text.size();
        while (a < b && text[a] == u' ') ++a;
        while (b > a && text[b - 1] == u' ') --b;
        AppendText(out, std::u16string_view(text).substr(0, a), lineStart);
        if (a < b) {
            const SpanFormat& f = s.format;
            if (f.notice) out += u"<mark>";
            if (f.bold) out += u"**";
            if (f.italic) out += u"*";
            if (f.underline) out += u"<u>";
            if (f.vpos == VerticalPosition::Super) out += u"<sup>";
            if (f.vpos == VerticalPosition::Sub) out += u"<sub>";
            AppendText(out, std::u16string_view(text).substr(a, b - a), lineStart);
            if (f.vpos == VerticalPosition::Sub) out += u"</sub>";
            if (f.vpos == VerticalPosition::Super) out += u"</sup>";
            if (f.underline) out += u"</u>";
            if (f.italic) out += u"*";
            if (f.bold) out += u"**";
            if (f.notice) out += u"</mark>";
        }
        AppendText(out, std::u16string_view(text).substr(b), lineStart);
    }
    if (out.size() == start) out += kNoBreakSpace;  // an empty line still holds its place
}

// A block of lines: one paragraph, each line but the last ending in a hard
// break.
void AppendBlock(std::u16string& out, const std::vector<const Line*>& lines, int pageNumber) {
    if (lines.empty()) return;
    if (!out.empty()) out += u"\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        AppendLine(out, *lines[i], pageNumber);
        out += i + 1 < lines.size() ? u"\\\n" : u"\n";
    }
}

std::vector<const Line*> LinesOf(const std::vector<Para>& paras) {
    std::vector<const Line*> lines;
    for (const Para& p : paras)
        for (const Line& l : p.lines) lines.push_back(&l);
    return lines;
}

}  // namespace

std::string WriteMarkdown(const LayoutWriterInput& input) {
    SharedLayout own;
    const Layout& layout = LayoutFor(input, own);
    std::u16string out;
    const int firstPage = layout.PageNumber(1);
    if (!layout.header.empty()) {
        AppendBlock(out, LinesOf(layout.header), firstPage);
        out += u"\n---\n";
    }
    // The text in blocks from one typed page break to the next.
    std::vector<const Line*> block;
    for (const Para& p : layout.body) {
        if (p.pageBreakBefore) {
            AppendBlock(out, block, firstPage);
            block.clear();
        }
        for (const Line& l : p.lines) block.push_back(&l);
    }
    AppendBlock(out, block, firstPage);
    if (!layout.footer.empty()) {
        out += out.empty() ? u"---\n" : u"\n---\n";
        AppendBlock(out, LinesOf(layout.footer), firstPage);
    }
    return U16ToUtf8(out);
}

}  // namespace wp1
