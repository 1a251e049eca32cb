// One self-contained HTML file that prints as the WP-1 printed: one section
// per paper page, each the paper's size with its header line, its text and its
// footer line (the page number filled in) where the document header puts
// them. The text is in a monospaced face at the pitch's size, every typed line
// a line with its blanks kept, so every character stands at its column. On a
// screen the pages stand one below the other like sheets.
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

// The faces with the advance of 0.6 em that the name stands for on the
// systems that have no face of that name, the generic family last.
constexpr std::string_view kFontList =
    "\"Courier New\", \"Liberation Mono\", Cousine, \"Nimbus Mono PS\", \"Nimbus Mono L\", Courier, monospace";

class PageWriter {
public:
    PageWriter(std::string& out, const Layout& layout) : out_(out), layout_(layout) {}

    // A paragraph's lines; pageNumber fills the page number fields.
    void Write(const Para& p, int pageNumber) {
        out_ += "<p";
        if (p.marker) out_ += " class=\"damage\"";
        const bool lineTwips = p.lineTwips != layout_.page.lineTwips;
        if (p.indentLeft != 0 || lineTwips || p.fontHalfPoints > 0) {
            out_ += " style=\"";
            if (p.indentLeft != 0) out_ += "margin-left:" + Points(p.indentLeft) + ";";
            if (lineTwips) out_ += "line-height:" + Points(p.lineTwips) + ";";
            if (p.fontHalfPoints > 0) out_ += "font-size:" + Number(p.fontHalfPoints, 1, 2) + "pt;";
            out_ += '"';
        }
        out_ += ">";
        for (std::size_t i = 0; i < p.lines.size(); ++i) {
            if (i > 0) out_ += "<br>";
            const Line& line = p.lines[i];
            out_.append(static_cast<std::size_t>(line.column), ' ');
            for (const Span& s : line.spans) {
                Open(s.format);
                if (s.format.pageNumber) {
                    out_ += std::to_string(pageNumber);
                } else {
                    AppendEscaped(out_, s.text);
                }
                Close(s.format);
            }
        }
        // An empty last line has a line's height only when a break ends it.
        if (p.lines.back().Columns() == 0) out_ += "<br>";
        out_ += "</p>\n";
    }

private:
    void Open(const SpanFormat& f) {
        if (f.notice) out_ += "<mark>";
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

std::string StyleSheet(const Layout& layout) {
    const Page& page = layout.page;
    const std::string width = Millimetres(page.paper.widthTenthMm);
    // A hair less than the paper, so that rounding never spills a page onto
    // a sheet of its own.
    const std::string height = "calc(" + Millimetres(page.paper.heightTenthMm) + " - 1pt)";
    const int footerTop = page.paper.heightTwips - page.marginBottom - kLineTwips;
    std::string css;
    css += "@page { size: " + width + " " + Millimetres(page.paper.heightTenthMm) + "; margin: 0; }\n";
    css += "html { background: #d8d8d8; }\n";
    css += "body { margin: 0; font-family: " + std::string(kFontList) + "; font-size: " +
           Number(page.fontHalfPoints, 1, 2) + "pt; line-height: " + Points(page.lineTwips) + "; }\n";
    css += "section { position: relative; box-sizing: border-box; width: " + width + "; height: " + height +
           "; margin: 1em auto; background: #fff; color: #000; box-shadow: 0 1px 4px #888; overflow: hidden; }\n";
    css += "section + section { break-before: page; }\n";
    css += "section > header, section > main, section > footer { position: absolute; left: " + Points(page.marginLeft) +
           "; }\n";
    css += "section > header { top: " + Points(page.marginTop) + "; }\n";
    css += "section > main { top: " + Points(page.bodyTop) + "; }\n";
    css += "section > footer { top: " + Points(footerTop) + "; }\n";
    css += "header p, footer p { line-height: " + Points(kLineTwips) + "; }\n";
    css += "p { margin: 0; white-space: pre; }\n";
    // Small, and spaced so that each character still takes a column: 0.6 em
    // of the full size, which is 0.6 / 0.58 em of the small one.
    css += "sup, sub { line-height: 0; font-size: 58%; letter-spacing: 0.4345em; }\n";
    css += "mark { color: #ff0000; background: #ffff00; }\n";
    css += "@media print { html { background: none; } section { margin: 0; box-shadow: none; } }\n";
    return css;
}

}  // namespace

std::string WriteHtml(const LayoutWriterInput& input) {
    SharedLayout own;
    const Layout& layout = LayoutFor(input, own);
    std::string out = "<!DOCTYPE html>\n<html";
    const std::string_view language = LanguageTag(layout.language);
    if (!language.empty()) out += " lang=\"" + std::string(language) + "\"";
    out += ">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<meta name=\"generator\" content=\"wp1rescue\">\n";
    std::u16string title = layout.title;
    if (!layout.subject.empty()) title += u" (" + layout.subject + u")";
    out += "<title>" + Text(title) + "</title>\n<style>\n" + StyleSheet(layout) + "</style>\n</head>\n<body>\n";
    PageWriter w(out, layout);
    std::size_t next = 0;  // the first body paragraph not written
    for (unsigned page = 1; page <= layout.pages; ++page) {
        const int number = layout.PageNumber(page);
        out += "<section>\n";
        if (!layout.header.empty()) {
            out += "<header>\n";
            for (const Para& p : layout.header) w.Write(p, number);
            out += "</header>\n";
        }
        out += "<main>\n";
        for (; next < layout.body.size() && layout.body[next].page == page; ++next) w.Write(layout.body[next], number);
        out += "</main>\n";
        if (!layout.footer.empty()) {
            out += "<footer>\n";
            for (const Para& p : layout.footer) w.Write(p, number);
            out += "</footer>\n";
        }
        out += "</section>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}

}  // namespace wp1
