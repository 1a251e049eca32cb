// OpenDocument text: content.xml holds the text, styles.xml the page (paper,
// margins, header and footer lines) and the document's font and size.
#include <map>
#include <string>
#include <tuple>

#include "export/LayoutModel.h"
#include "export/LayoutWriters.h"
#include "export/XmlWriter.h"
#include "export/Zip.h"

namespace wp1 {
namespace {

using namespace layout;

constexpr std::string_view kMime = "application/vnd.oasis.opendocument.text";

void Namespaces(XmlWriter& x) {
    x.Attr("xmlns:office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0")
        .Attr("xmlns:style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0")
        .Attr("xmlns:text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0")
        .Attr("xmlns:fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0")
        .Attr("xmlns:svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0")
        .Attr("office:version", "1.2");
}

std::string Millimetres(int tenths) { return Number(tenths, 1, 10) + "mm"; }

const char* AlignValue(Alignment a) {
    switch (a) {
    case Alignment::Centre: return "center";
    case Alignment::Right: return "end";
    case Alignment::Justify: return "justify";
    default: return "start";
    }
}

struct ParaStyle {
    Alignment alignment;
    int indentLeft, indentRight, lineTwips;
    std::vector<TabStop> tabs;
    bool breakBefore;
    int pageNumberStart;  // on the first paragraph only
    bool operator==(const ParaStyle&) const = default;
    // Spelt out: not every standard library orders vectors with <=>.
    bool operator<(const ParaStyle& o) const {
        return std::tie(alignment, indentLeft, indentRight, lineTwips, tabs, breakBefore, pageNumberStart) <
               std::tie(o.alignment, o.indentLeft, o.indentRight, o.lineTwips, o.tabs, o.breakBefore, o.pageNumberStart);
    }
};

// Automatic styles, named in the order they are first used.
class StyleSet {
public:
    explicit StyleSet(std::string prefix) : prefix_(std::move(prefix)) {}

    std::string Para(const ParaStyle& s) { return Name(paras_, paraOrder_, s, "P"); }
    std::string Text(const SpanFormat& f) {
        const TextKey key{f.bold, f.italic, f.underline, static_cast<int>(f.vpos)};
        return Name(texts_, textOrder_, key, "T");
    }

    void Write(XmlWriter& x, char16_t decimalChar) const {
        for (const ParaStyle* s : paraOrder_) {
            x.Open("style:style").Attr("style:name", paras_.at(*s)).Attr("style:family", "paragraph");
            x.Attr("style:parent-style-name", "Standard");
            if (s->pageNumberStart > 0) x.Attr("style:master-page-name", "Standard");
            x.Open("style:paragraph-properties").Attr("fo:text-align", AlignValue(s->alignment));
            x.Attr("fo:margin-left", Inches(s->indentLeft)).Attr("fo:margin-right", Inches(s->indentRight));
            x.Attr("fo:line-height", Points(s->lineTwips));
            if (s->breakBefore) x.Attr("fo:break-before", "page");
            if (s->pageNumberStart > 0) x.Attr("style:page-number", std::to_string(s->pageNumberStart));
            x.Open("style:tab-stops");
            for (const TabStop& t : s->tabs) {
                x.Open("style:tab-stop").Attr("style:position", Inches(t.twips));
                if (t.decimal) x.Attr("style:type", "char").Attr("style:char", std::u16string(1, decimalChar));
                x.Close();
            }
            x.Close().Close().Close();
        }
        for (const TextKey* k : textOrder_) {
            x.Open("style:style").Attr("style:name", texts_.at(*k)).Attr("style:family", "text");
            x.Open("style:text-properties");
            if (k->bold) x.Attr("fo:font-weight", "bold");
            if (k->italic) x.Attr("fo:font-style", "italic");
            if (k->underline)
                x.Attr("style:text-underline-style", "solid")
                    .Attr("style:text-underline-width", "auto")
                    .Attr("style:text-underline-color", "font-color");
            if (k->vpos == 1) x.Attr("style:text-position", "super 58%");
            if (k->vpos == 2) x.Attr("style:text-position", "sub 58%");
            x.Close().Close();
        }
    }

private:
    struct TextKey {
        bool bold, italic, underline;
        int vpos;
        auto operator<=>(const TextKey&) const = default;
    };
    template <class K>
    std::string Name(std::map<K, std::string>& names, std::vector<const K*>& order, const K& key, const char* kind) {
        auto [it, added] = names.try_emplace(key, prefix_ + kind + std::to_string(names.size() + 1));
        if (added) order.push_back(&it->first);
        return it->second;
    }
    std::string prefix_;
    std::map<ParaStyle, std::string> paras_;
    std::vector<const ParaStyle*> paraOrder_;
    std::map<TextKey, std::string> texts_;
    std::vector<const TextKey*> textOrder_;
};

// Text with the blanks ODF would fold spelled out and tabs as tab elements.
// The text between them goes out as pieces of the span's own text.
void WriteText(XmlWriter& x, std::u16string_view text, bool& afterBlank) {
    std::size_t from = 0;  // the start of the text not yet written
    const auto flush = [&](std::size_t to) {
        if (to > from) x.Text(text.substr(from, to - from));
    };
    for (std::size_t i = 0; i < text.size();) {
        const char16_t c = text[i];
        if (c == u'\t') {
            flush(i);
            x.Open("text:tab").Close();
            from = ++i;
            afterBlank = true;
        } else if (c == u' ') {
            std::size_t end = i;
            while (end < text.size() && text[end] == u' ') ++end;
            const std::size_t kept = afterBlank ? i : i + 1;  // the first blank stays text after a non-blank
            const std::size_t n = end - kept;
            if (n > 0) {
                flush(kept);
                x.Open("text:s");
                if (n > 1) x.Attr("text:c", std::to_string(n));
                x.Close();
                from = end;
            }
            i = end;
            afterBlank = true;
        } else {
            afterBlank = false;
            ++i;
        }
    }
    flush(text.size());
}

void WriteSpans(XmlWriter& x, const Para& p, StyleSet& styles) {
    bool afterBlank = true;  // a paragraph's first blank is folded too
    for (const Span& s : p.spans) {
        const bool plain = s.format == SpanFormat{.pageNumber = s.format.pageNumber};
        if (!plain) {
            x.Open("text:span").Attr("text:style-name", s.format.notice ? std::string("Corrupt_20_text")
                                                                          : styles.Text(s.format));
            if (s.format.notice && (s.format.bold || s.format.italic || s.format.underline ||
                                    s.format.vpos != VerticalPosition::Normal)) {
                SpanFormat inner = s.format;
                inner.notice = false;
                x.Open("text:span").Attr("text:style-name", styles.Text(inner));
            }
        }
        if (s.format.pageNumber) {
            x.Open("text:page-number").Attr("text:select-page", "current");
            WriteText(x, s.text, afterBlank);
            x.Close();
        } else {
            WriteText(x, s.text, afterBlank);
        }
        if (!plain) {
            x.Close();
            if (s.format.notice && (s.format.bold || s.format.italic || s.format.underline ||
                                    s.format.vpos != VerticalPosition::Normal))
                x.Close();
        }
    }
}

void WriteParas(XmlWriter& x, const std::vector<Para>& paras, StyleSet& styles, int pageNumberStart) {
    bool breakBefore = false;
    bool first = true;
    // The style of the paragraph before: most paragraphs in a row share theirs,
    // and it is found again without copying the paragraph's tab stops.
    const Para* last = nullptr;
    bool lastBreakBefore = false;
    int lastStart = 0;
    std::string lastName;
    for (const Para& p : paras) {
        const int start = first ? pageNumberStart : 0;
        const bool sameAsLast = last && start == lastStart && breakBefore == lastBreakBefore && p.alignment == last->alignment &&
                                p.indentLeft == last->indentLeft && p.indentRight == last->indentRight &&
                                p.lineTwips == last->lineTwips && p.tabs == last->tabs;
        if (!sameAsLast) {
            lastName = styles.Para({p.alignment, p.indentLeft, p.indentRight, p.lineTwips, p.tabs, breakBefore, start});
        }
        last = &p;
        lastBreakBefore = breakBefore;
        lastStart = start;
        x.Open("text:p").Attr("text:style-name", lastName);
        WriteSpans(x, p, styles);
        x.Close();
        breakBefore = p.pageBreakAfter;
        first = false;
    }
}

std::string Manifest() {
    XmlWriter x;
    x.Open("manifest:manifest")
        .Attr("xmlns:manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0")
        .Attr("manifest:version", "1.2");
    x.Empty("manifest:file-entry", {{"manifest:full-path", "/"}, {"manifest:version", "1.2"}, {"manifest:media-type", kMime}});
    x.Empty("manifest:file-entry", {{"manifest:full-path", "content.xml"}, {"manifest:media-type", "text/xml"}});
    x.Empty("manifest:file-entry", {{"manifest:full-path", "styles.xml"}, {"manifest:media-type", "text/xml"}});
    return x.Finish();
}

std::string Content(const Layout& layout) {
    StyleSet styles("P");
    XmlWriter body(XmlWriter::Kind::Fragment);  // the text first, so that its styles are known
    WriteParas(body, layout.body, styles, layout.pageNumberStart);

    XmlWriter x;
    x.Open("office:document-content");
    Namespaces(x);
    x.Open("office:automatic-styles");
    styles.Write(x, layout.decimalChar);
    x.Close();
    x.Open("office:body").Open("office:text").Raw(body.Finish());
    return x.Finish();
}

std::string Styles(const Layout& layout) {
    const Page& page = layout.page;
    XmlWriter x;
    x.Open("office:document-styles");
    Namespaces(x);
    x.Open("office:font-face-decls");
    x.Open("style:font-face").Attr("style:name", page.font).Attr("svg:font-family", page.font);
    x.Attr("style:font-family-generic", "modern").Attr("style:font-pitch", "fixed").Close();
    x.Close();

    x.Open("office:styles");
    x.Open("style:default-style").Attr("style:family", "paragraph");
    x.Open("style:paragraph-properties").Attr("fo:line-height", Points(page.lineTwips)).Close();
    x.Open("style:text-properties").Attr("style:font-name", page.font);
    x.Attr("fo:font-size", Number(page.fontHalfPoints, 1, 2) + "pt").Close();
    x.Close();
    x.Open("style:style").Attr("style:name", "Standard").Attr("style:family", "paragraph").Close();
    x.Open("style:style").Attr("style:name", "Corrupt_20_text").Attr("style:display-name", "Corrupt text");
    x.Attr("style:family", "text");
    x.Open("style:text-properties").Attr("fo:color", "#ff0000").Attr("fo:background-color", "#ffff00").Close();
    x.Close();
    x.Close();

    StyleSet lineStyles("M");
    XmlWriter lines(XmlWriter::Kind::Fragment);
    lines.Open("style:master-page").Attr("style:name", "Standard").Attr("style:page-layout-name", "pm1");
    if (!layout.header.empty()) {
        lines.Open("style:header");
        WriteParas(lines, layout.header, lineStyles, 0);
        lines.Close();
    }
    if (!layout.footer.empty()) {
        lines.Open("style:footer");
        WriteParas(lines, layout.footer, lineStyles, 0);
        lines.Close();
    }

    x.Open("office:automatic-styles");
    x.Open("style:page-layout").Attr("style:name", "pm1");
    x.Open("style:page-layout-properties")
        .Attr("fo:page-width", Millimetres(page.paper.widthTenthMm))
        .Attr("fo:page-height", Millimetres(page.paper.heightTenthMm))
        .Attr("style:print-orientation", page.paper.landscape ? "landscape" : "portrait")
        .Attr("fo:margin-top", Inches(page.marginTop))
        .Attr("fo:margin-bottom", Inches(page.marginBottom))
        .Attr("fo:margin-left", Inches(page.marginLeft))
        .Attr("fo:margin-right", Inches(page.marginRight))
        .Close();
    if (!layout.header.empty()) {
        x.Open("style:header-style").Open("style:header-footer-properties");
        x.Attr("fo:min-height", "0in").Attr("fo:margin-bottom", Inches(layout.page.headerSpace)).Close().Close();
    }
    if (!layout.footer.empty()) {
        x.Open("style:footer-style").Open("style:header-footer-properties");
        x.Attr("fo:min-height", "0in").Attr("fo:margin-top", Inches(layout.page.footerSpace)).Close().Close();
    }
    x.Close();
    lineStyles.Write(x, layout.decimalChar);
    x.Close();
    x.Open("office:master-styles").Raw(lines.Finish());
    return x.Finish();
}

}  // namespace

std::string WriteOdt(const LayoutWriterInput& input) {
    SharedLayout own;
    const Layout& layout = LayoutFor(input, own);
    // Moved in, not listed: a list of entries would copy each part once more.
    std::vector<ZipEntry> entries;
    entries.reserve(4);
    entries.push_back({"mimetype", std::string(kMime)});
    entries.push_back({"META-INF/manifest.xml", Manifest()});
    entries.push_back({"styles.xml", Styles(layout)});
    entries.push_back({"content.xml", Content(layout)});
    return ZipBytes(entries);
}

}  // namespace wp1
