// One self-contained HTML file: the page's size and margins in a print style
// sheet, the text in the daisywheel font at the pitch's size, paragraphs with
// their alignment, indents and line pitch. A monospaced font makes one "ch"
// the width of a typed character, so a decimal tab is a blank stretched to
// the column where the number's decimal sign stands at its stop.
#include <algorithm>
#include <string>

#include "base/wbasic.h"
#include "export/LayoutModel.h"
#include "export/LayoutWriters.h"
#include "export/XmlWriter.h"

namespace wp1 {
namespace {

using namespace layout;

std::string Text(std::u16string_view t) {
    std::string out;
    AppendEscaped(out, t);
    return out;
}

std::string Millimetres(int tenths) { return Number(tenths, 1, 10) + "mm"; }

// The font list of the style sheet. Entities mean nothing inside <style>, so
// what could end the string or the element is left out of the font's name.
std::string FontList(const Page& page) {
    std::u16string name;
    for (const char16_t c : page.font)
        if (c != u'"' && c != u'<' && c != u'>' && c != u'\\' && c >= u' ') name += c;
    return "\"" + U16ToUtf8(name) + "\", \"Courier New\", Courier, \"DejaVu Sans Mono\", \"Liberation Mono\", monospace";
}

const char* AlignClass(Alignment a) {
    switch (a) {
    case Alignment::Centre: return "c";
    case Alignment::Right: return "r";
    case Alignment::Justify: return "j";
    default: return nullptr;
    }
}

// Characters of the text from its start up to the decimal sign (or its end).
int LeftOfDecimal(std::u16string_view rest, char16_t decimalChar) {
    int n = 0;
    for (const char16_t c : rest) {
        if (c == decimalChar || c == u'\t' || c == u' ') break;
        ++n;
    }
    return n;
}

class ParaWriter {
public:
    ParaWriter(std::string& out, const Layout& layout) : out_(out), layout_(layout) {}

    void Write(const Para& p, bool breakBefore) {
        out_ += "<p";
        if (const char* c = AlignClass(p.alignment)) {
            out_ += " class=\"";
            out_ += c;
            out_ += '"';
        }
        const bool lineTwips = p.lineTwips != layout_.page.lineTwips;
        if (p.indentLeft != 0 || p.indentRight != 0 || lineTwips || breakBefore) {
            out_ += " style=\"";
            if (p.indentLeft != 0) out_ += "margin-left:" + Points(p.indentLeft) + ";";
            if (p.indentRight != 0) out_ += "margin-right:" + Points(p.indentRight) + ";";
            if (lineTwips) out_ += "line-height:" + Points(p.lineTwips) + ";";
            if (breakBefore) out_ += "break-before:page;";
            out_ += '"';
        }
        out_ += ">";
        // The whole text is needed only to look past a tab for the decimal sign.
        const bool hasTab = std::any_of(p.spans.begin(), p.spans.end(),
                                        [](const Span& s) { return s.text.find(u'\t') != std::u16string::npos; });
        const std::u16string text = hasTab ? p.Text() : std::u16string();
        bool empty = true;
        std::size_t at = 0;  // in text
        int column = 0;
        const int charTwips = kTwipsPerInch / layout_.page.cpi;
        for (const Span& s : p.spans) {
            empty = empty && s.text.empty();
            Open(s.format);
            std::size_t from = 0;  // of the text not yet written
            for (std::size_t i = 0; i < s.text.size(); ++i, ++at) {
                if (s.text[i] != u'\t') {
                    ++column;
                    continue;
                }
                AppendEscaped(out_, std::u16string_view(s.text).substr(from, i - from));
                from = i + 1;
                int target = column + 1;
                for (const TabStop& t : p.tabs) {
                    const int stop = t.twips / charTwips;
                    if (stop > column) {
                        target = t.decimal ? stop - LeftOfDecimal(std::u16string_view(text).substr(at + 1),
                                                                  layout_.decimalChar)
                                           : stop;
                        break;
                    }
                }
                const int width = std::max(1, target - column);
                out_ += "<span class=\"tab\" style=\"width:";
                out_ += std::to_string(width);
                out_ += "ch\">&#9;</span>";
                column += width;
            }
            AppendEscaped(out_, std::u16string_view(s.text).substr(from));
            Close(s.format);
        }
        if (empty) out_ += "<br>";
        out_ += "</p>\n";
    }

private:
    void Open(const SpanFormat& f) {
        if (f.notice) out_ += "<mark class=\"corrupt\">";
        if (f.pageNumber) out_ += "<span class=\"page-number\">";
        if (f.bold) out_ += "<b>";
        if (f.italic) out_ += "<i>";
        if (f.underline) out_ += "<u>";
        if (f.vpos == VerticalPosition::Super) out_ += "<sup>";
        if (f.vpos == VerticalPosition::Sub) out_ += "<sub>";
    }
    void Close(const SpanFormat& f) {
        if (f.vpos == VerticalPosition::Sub) out_ += "</sub>";
        if (f.vpos == VerticalPosition::Super) out_ += "</sup>";
        if (f.underline) out_ += "</u>";
        if (f.italic) out_ += "</i>";
        if (f.bold) out_ += "</b>";
        if (f.pageNumber) out_ += "</span>";
        if (f.notice) out_ += "</mark>";
    }
    std::string& out_;
    const Layout& layout_;
};

void WriteParas(std::string& out, const Layout& layout, const std::vector<Para>& paras) {
    ParaWriter w(out, layout);
    bool breakBefore = false;
    for (const Para& p : paras) {
        w.Write(p, breakBefore);
        breakBefore = p.pageBreakAfter;
    }
}

std::u16string Title(const Layout& layout) {
    for (const Para& p : layout.body) {
        std::u16string t;
        for (const char16_t c : p.Text()) t += c == u'\t' ? u' ' : c;
        if (t.find_first_not_of(u' ') == std::u16string::npos) continue;
        if (t.size() > 80) t.resize(80);
        return t;
    }
    return u"WP-1 document";
}

}  // namespace

std::string WriteHtml(const LayoutWriterInput& input) {
    SharedLayout own;
    const Layout& layout = LayoutFor(input, own);
    const Page& page = layout.page;
    std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<meta name=\"generator\" content=\"wp1rescue\">\n";
    out += "<title>" + Text(Title(layout)) + "</title>\n<style>\n";
    out += "@page { size: " + Millimetres(page.paper.widthTenthMm) + " " + Millimetres(page.paper.heightTenthMm) +
           "; margin: " + Points(page.marginTop) + " " + Points(page.marginRight) + " " + Points(page.marginBottom) +
           " " + Points(page.marginLeft) + "; }\n";
    out += "body { font-family: " + FontList(page) + "; font-size: " + Number(page.fontHalfPoints, 1, 2) +
           "pt; line-height: " + Points(page.lineTwips) + "; width: " + Points(page.TextWidth()) +
           "; margin: 2em auto; }\n";
    out += "p { margin: 0; }\n.c { text-align: center; }\n.r { text-align: right; }\n.j { text-align: justify; }\n";
    out += ".tab { display: inline-block; white-space: pre; }\n";
    out += "header p, footer p { line-height: " + Points(kLineTwips) + "; }\n";
    out += "header { margin-bottom: " + Points(page.headerSpace) + "; }\n";
    out += "footer { margin-top: " + Points(page.footerSpace) + "; }\n";
    out += "mark.corrupt { color: #ff0000; background: #ffff00; }\n";
    out += "@media print { body { width: auto; margin: 0; } }\n";
    out += "</style>\n</head>\n<body>\n";
    if (!layout.header.empty()) {
        out += "<header>\n";
        WriteParas(out, layout, layout.header);
        out += "</header>\n";
    }
    out += "<main>\n";
    WriteParas(out, layout, layout.body);
    out += "</main>\n";
    if (!layout.footer.empty()) {
        out += "<footer>\n";
        WriteParas(out, layout, layout.footer);
        out += "</footer>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}

}  // namespace wp1
