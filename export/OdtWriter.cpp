// OpenDocument text: content.xml holds the text, styles.xml the page (paper,
// margins, header and footer lines) with the document's font, size, line
// pitch, language and tab stops in its paragraph styles, meta.xml the title.
//
// Each typed line ends in a line break, its blanks spelled out, so that every
// character stands at its column in the monospaced face.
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

// It is the body of the first zip entry, "mimetype", and the media type of the package root in the
// manifest.
constexpr std::string_view kMime = "application/vnd.oasis.opendocument.text";
// Names the red-on-yellow text style that Styles defines in styles.xml; WriteLine wraps every
// notice span in it, outside any automatic text style.
constexpr std::string_view kDamageStyle = "Damage";

// Root attributes shared by content.xml and styles.xml, so both parts declare the same prefixes
// and version.
void Namespaces(XmlWriter& x) {
    x.Attr("xmlns:office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0")
        .Attr("xmlns:style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0")
        .Attr("xmlns:text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0")
        .Attr("xmlns:fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0")
        .Attr("xmlns:svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0")
        .Attr("office:version", "1.2");
}

// Tenths of a millimetre as a length, e.g. 2100 gives Number(2100, 1, 10) = "210mm" and 1485 gives
// "148.5mm".
std::string Millimetres(int tenths) { return Number(tenths, 1, 10) + "mm"; }

// The country a language is written in, for the formats that want one.
std::string_view CountryOf(Language language) {
    // Only German and English have a country; every other language gives an empty string.
    switch (language) {
    case Language::German: return "DE";
    case Language::English: return "GB";
    default: return "";
    }
}

// Each stop goes out as its position only, in inches from the paragraph's indent: 1800 twips gives
// "1.25in".
void WriteTabStops(XmlWriter& x, const std::vector<TabStop>& tabs) {
    x.Open("style:tab-stops");
    for (const TabStop& t : tabs) x.Empty("style:tab-stop", {{"style:position", Inches(t.twips)}});
    x.Close();
}

// The key of an automatic paragraph style: paragraphs whose fields all compare equal share one
// style name. operator< compares the fields in order with std::tie, so the struct can key a
// std::map.
struct ParaStyle {
    int indentLeft, indentRight, lineTwips;
    std::vector<TabStop> tabs;  // empty: the parent's
    bool breakBefore;
    // Non-zero only for the first paragraph of a WriteParas call. Write then also names the master
    // page and the start number.
    int pageNumberStart;  // on the first paragraph only
    int fontHalfPoints;   // 0: the parent's
    bool operator<(const ParaStyle& o) const {
        return std::tie(indentLeft, indentRight, lineTwips, tabs, breakBefore, pageNumberStart, fontHalfPoints) <
               std::tie(o.indentLeft, o.indentRight, o.lineTwips, o.tabs, o.breakBefore, o.pageNumberStart,
                        o.fontHalfPoints);
    }
};

// Automatic styles, named in the order they are first used.
class StyleSet {
public:
    // The prefix keeps the names of sets written into one automatic-styles element apart.
    // lineTwips is the parent's line pitch, so only paragraphs that differ from it get a line
    // height. charTwips is the width of one column.
    StyleSet(std::string prefix, std::string parent, int lineTwips, int charTwips)
        : prefix_(std::move(prefix)), parent_(std::move(parent)), lineTwips_(lineTwips), charTwips_(charTwips) {}

    // Returns the style's name, adding the style the first time it is seen.
    std::string Para(const ParaStyle& s) { return Name(paras_, paraOrder_, s, "P"); }
    std::string Text(const SpanFormat& f) {
        // The notice and page-number flags are left out of the key, so they never make a text
        // style. Write reads vpos 1 as superscript and 2 as subscript.
        const TextKey key{f.bold, f.italic, f.underline, static_cast<int>(f.vpos)};
        return Name(texts_, textOrder_, key, "T");
    }

    // Paragraph styles first, then text styles, each in first-use order, so the same input gives
    // the same names and bytes. Each style writes only what differs from its parent.
    void Write(XmlWriter& x) const {
        for (const ParaStyle* s : paraOrder_) {
            x.Open("style:style").Attr("style:name", paras_.at(*s)).Attr("style:family", "paragraph");
            x.Attr("style:parent-style-name", parent_);
            if (s->pageNumberStart > 0) x.Attr("style:master-page-name", "Standard");
            x.Open("style:paragraph-properties");
            if (s->indentLeft != 0) x.Attr("fo:margin-left", Inches(s->indentLeft));
            if (s->indentRight != 0) x.Attr("fo:margin-right", Inches(s->indentRight));
            // For example, a 1.5-spaced paragraph (360 twips) in single-spaced text gets "18pt".
            if (s->lineTwips != lineTwips_) x.Attr("fo:line-height", Points(s->lineTwips));
            if (s->breakBefore) x.Attr("fo:break-before", "page");
            if (s->pageNumberStart > 0) x.Attr("style:page-number", std::to_string(s->pageNumberStart));
            if (!s->tabs.empty()) WriteTabStops(x, s->tabs);
            x.Close();
            // Zero keeps the parent's size; 21 half points gives Number(21, 1, 2) + "pt" =
            // "10.5pt".
            if (s->fontHalfPoints > 0)
                x.Open("style:text-properties").Attr("fo:font-size", Number(s->fontHalfPoints, 1, 2) + "pt").Close();
            x.Close();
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
            // At 10 cpi a column is 144 twips, so the added spacing below is 144 * 42 / 100 = 60
            // twips, which is "3pt" (integer division).
            if (k->vpos == 1) x.Attr("style:text-position", "super 58%");
            if (k->vpos == 2) x.Attr("style:text-position", "sub 58%");
            // Set at 58% a character is 58% of a column wide: the spacing
            // after it fills the column.
            if (k->vpos != 0) x.Attr("fo:letter-spacing", Points(charTwips_ * 42 / 100));
            x.Close().Close();
        }
    }

private:
    // Ordered by the defaulted <=>, so it can key a std::map.
    struct TextKey {
        bool bold, italic, underline;
        int vpos;
        auto operator<=>(const TextKey&) const = default;
    };
    // A new key is named prefix + kind + its count, e.g. the third paragraph style of the "P" set
    // is "PP3". The count is taken before the insert. An existing key returns its old name.
    template <class K>
    std::string Name(std::map<K, std::string>& names, std::vector<const K*>& order, const K& key, const char* kind) {
        auto [it, added] = names.try_emplace(key, prefix_ + kind + std::to_string(names.size() + 1));
        // The order vector keeps a pointer to the key inside the map. std::map nodes do not move
        // on insert, so the pointers stay valid while the set lives.
        if (added) order.push_back(&it->first);
        return it->second;
    }
    std::string prefix_, parent_;
    int lineTwips_;
    int charTwips_;  // a column
    std::map<ParaStyle, std::string> paras_;
    // Write goes by these vectors rather than by map order, which is why names come out in
    // first-use order.
    std::vector<const ParaStyle*> paraOrder_;
    std::map<TextKey, std::string> texts_;
    std::vector<const TextKey*> textOrder_;
};

// Text with every blank a reader would fold spelled out, tabs as tab
// elements. The text between them goes out as pieces of the span's own text.
void WriteText(XmlWriter& x, std::u16string_view text, bool& afterBlank) {
    // Text runs from here to a tab or to folded blanks are written in one piece.
    std::size_t from = 0;  // the start of the text not yet written
    const auto flush = [&](std::size_t to) {
        if (to > from) x.Text(text.substr(from, to - from));
    };
    for (std::size_t i = 0; i < text.size();) {
        const char16_t c = text[i];
        // A tab is an element of its own, and it counts as a blank: a blank after it is spelled
        // out.
        if (c == u'\t') {
            flush(i);
            x.Open("text:tab").Close();
            from = ++i;
            afterBlank = true;
        } else if (c == u' ') {
            // For example, "a   b" after a non-blank keeps one blank as text: it writes "a ", then
            // <text:s text:c="2"/>, then "b". At the start of a line, "  x" gives <text:s
            // text:c="2"/> then "x".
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
    // Writes what follows the last tab or blank run.
    flush(text.size());
}

// afterBlank carries across spans, so a run of blanks split over two spans is still spelled out as
// one run.
void WriteLine(XmlWriter& x, const Line& line, StyleSet& styles) {
    bool afterBlank = true;  // a line's first blank would be folded too
    if (line.column > 0) WriteText(x, std::u16string(static_cast<std::size_t>(line.column), u' '), afterBlank);
    for (const Span& s : line.spans) {
        SpanFormat inner = s.format;
        // Notice and page number are written as their own elements. Only bold, italic, underline
        // or a vertical position make a text style.
        inner.notice = inner.pageNumber = false;
        const bool formatted = !(inner == SpanFormat{});
        // The damage span goes outermost, then the format span, then the page-number field; they
        // close in reverse. Inside the field the span's text, its start number, is the shown
        // value.
        if (s.format.notice) x.Open("text:span").Attr("text:style-name", kDamageStyle);
        if (formatted) x.Open("text:span").Attr("text:style-name", styles.Text(inner));
        if (s.format.pageNumber) x.Open("text:page-number").Attr("text:select-page", "current");
        WriteText(x, s.text, afterBlank);
        if (s.format.pageNumber) x.Close();
        if (formatted) x.Close();
        if (s.format.notice) x.Close();
    }
}

// Paragraphs whose tab stops equal the given tabs leave theirs out and take the parent style's.
// The first paragraph carries pageNumberStart.
void WriteParas(XmlWriter& x, const std::vector<Para>& paras, const std::vector<TabStop>& tabs, StyleSet& styles,
                int pageNumberStart) {
    bool first = true;
    for (const Para& p : paras) {
        const ParaStyle style{p.indentLeft, p.indentRight, p.lineTwips, p.tabs == tabs ? std::vector<TabStop>{} : p.tabs,
                              p.pageBreakBefore, first ? pageNumberStart : 0, p.fontHalfPoints};
        first = false;
        x.Open("text:p").Attr("text:style-name", styles.Para(style));
        for (std::size_t i = 0; i < p.lines.size(); ++i) {
            // All typed lines of a paragraph stand in one text:p, joined by line breaks.
            if (i > 0) x.Open("text:line-break").Close();
            WriteLine(x, p.lines[i], styles);
        }
        x.Close();
    }
}

// Lists the package root and the three XML parts. The mimetype entry is not listed.
std::string Manifest() {
    XmlWriter x;
    x.Open("manifest:manifest")
        .Attr("xmlns:manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0")
        .Attr("manifest:version", "1.2");
    x.Empty("manifest:file-entry", {{"manifest:full-path", "/"}, {"manifest:version", "1.2"}, {"manifest:media-type", kMime}});
    for (const char* part : {"content.xml", "styles.xml", "meta.xml"})
        x.Empty("manifest:file-entry", {{"manifest:full-path", part}, {"manifest:media-type", "text/xml"}});
    return x.Finish();
}

// Generator, title, subject when there is one, and language as tag and country joined by "-".
std::string Meta(const Layout& layout) {
    XmlWriter x;
    x.Open("office:document-meta")
        .Attr("xmlns:office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0")
        .Attr("xmlns:meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0")
        .Attr("xmlns:dc", "http://purl.org/dc/elements/1.1/")
        .Attr("office:version", "1.2");
    x.Open("office:meta");
    x.Open("meta:generator").Text("wp1rescue").Close();
    x.Open("dc:title").Text(layout.title).Close();
    if (!layout.subject.empty()) x.Open("dc:subject").Text(layout.subject).Close();
    const std::string_view language = LanguageTag(layout.language);
    if (!language.empty()) x.Open("dc:language").Text(std::string(language) + "-" + std::string(CountryOf(layout.language))).Close();
    return x.Finish();
}

// The tabs of the first body paragraph that is not a marker, or none. Styles puts them in
// Standard, so most paragraphs need no tab stops of their own.
std::vector<TabStop> DocumentTabs(const Layout& layout) {
    for (const Para& p : layout.body)
        if (!p.marker) return p.tabs;
    return {};
}

// The body is written first into a fragment so that the StyleSet has every style the text uses.
// Those styles are then written into automatic-styles ahead of the body.
std::string Content(const Layout& layout) {
    StyleSet styles("P", "Standard", layout.page.lineTwips, layout.page.CharTwips());
    XmlWriter body(XmlWriter::Kind::Fragment);  // the text first, so that its styles are known
    WriteParas(body, layout.body, DocumentTabs(layout), styles, layout.pageNumberStart);

    XmlWriter x;
    x.Open("office:document-content");
    Namespaces(x);
    x.Open("office:automatic-styles");
    styles.Write(x);
    x.Close();
    x.Open("office:body").Open("office:text").Raw(body.Finish());
    return x.Finish();
}

// A paragraph style of the document: every typed line at the pitch's size and
// the line pitch, no line moved to another page for widows or orphans, no
// hyphenation.
void ParagraphStyle(XmlWriter& x, std::string_view name, std::string_view display, std::string_view parent,
                    int lineTwips, const std::vector<TabStop>* tabs) {
    // A style with no parent is the base style (class "text"): zero paragraph margins, no widow or
    // orphan control, no hyphenation. Styles with a parent (class "extra") inherit all of that.
    x.Open("style:style").Attr("style:name", name).Attr("style:display-name", display).Attr("style:family", "paragraph");
    if (!parent.empty()) x.Attr("style:parent-style-name", parent);
    x.Attr("style:class", parent.empty() ? "text" : "extra");
    x.Open("style:paragraph-properties").Attr("fo:line-height", Points(lineTwips));
    if (parent.empty()) {
        x.Attr("fo:margin-top", "0in").Attr("fo:margin-bottom", "0in").Attr("fo:orphans", "0").Attr("fo:widows", "0");
        x.Attr("fo:hyphenation-ladder-count", "no-limit");
    }
    if (tabs) WriteTabStops(x, *tabs);
    x.Close();
    if (parent.empty()) x.Open("style:text-properties").Attr("fo:hyphenate", "false").Close();
    x.Close();
}

// Font face, default style, named styles, page layout and master page. The header and footer go
// into a fragment first, so their automatic styles are known before automatic-styles is written.
std::string Styles(const Layout& layout) {
    const Page& page = layout.page;
    XmlWriter x;
    x.Open("office:document-styles");
    Namespaces(x);
    x.Open("office:font-face-decls");
    // The font's name serves both as the face's style name and, quoted, as its family.
    x.Open("style:font-face").Attr("style:name", page.font).Attr("svg:font-family", u"'" + page.font + u"'");
    x.Attr("style:font-family-generic", "modern").Attr("style:font-pitch", "fixed").Close();
    x.Close();

    x.Open("office:styles");
    x.Open("style:default-style").Attr("style:family", "paragraph");
    x.Open("style:paragraph-properties").Attr("fo:line-height", Points(page.lineTwips)).Close();
    x.Open("style:text-properties").Attr("style:font-name", page.font);
    x.Attr("fo:font-size", Number(page.fontHalfPoints, 1, 2) + "pt");
    const std::string_view language = LanguageTag(layout.language);
    if (!language.empty()) x.Attr("fo:language", language).Attr("fo:country", CountryOf(layout.language));
    x.Close();
    x.Close();
    const std::vector<TabStop> tabs = DocumentTabs(layout);
    ParagraphStyle(x, "Standard", "Standard", "", page.lineTwips, &tabs);
    // Header and footer lines are single-spaced whatever the text's line pitch. Their StyleSets
    // use the same pitch, so their paragraphs at 240 twips add no line height.
    ParagraphStyle(x, "Header", "Header", "Standard", kLineTwips, nullptr);
    ParagraphStyle(x, "Footer", "Footer", "Standard", kLineTwips, nullptr);
    x.Open("style:style").Attr("style:name", kDamageStyle).Attr("style:display-name", "Damage");
    x.Attr("style:family", "text");
    x.Open("style:text-properties").Attr("fo:color", "#ff0000").Attr("fo:background-color", "#ffff00").Close();
    x.Close();
    x.Close();

    // Both sets are written into the one automatic-styles element, so their prefixes keep names
    // like "HP1" and "FP1" apart.
    StyleSet headerStyles("H", "Header", kLineTwips, page.CharTwips());
    StyleSet footerStyles("F", "Footer", kLineTwips, page.CharTwips());
    XmlWriter lines(XmlWriter::Kind::Fragment);
    lines.Open("style:master-page").Attr("style:name", "Standard").Attr("style:page-layout-name", "pm1");
    if (!layout.header.empty()) {
        lines.Open("style:header");
        // Empty document tabs: any header paragraph with tab stops gets them in its own style. No
        // page number start here.
        WriteParas(lines, layout.header, {}, headerStyles, 0);
        lines.Close();
    }
    if (!layout.footer.empty()) {
        lines.Open("style:footer");
        WriteParas(lines, layout.footer, {}, footerStyles, 0);
        lines.Close();
    }

    // The header line stands at the top margin, the text after its space; the
    // text ends the header's lines of text further down, where the footer's
    // space begins. Without a header (footer) line, its place is margin.
    const bool header = !layout.header.empty(), footer = !layout.footer.empty();
    // Example: with no footer, a page 16000 twips high whose text ends at 15000 gets a 1000-twip
    // bottom margin.
    const int top = header ? page.marginTop : page.bodyTop;
    const int bottom = footer ? page.marginBottom : page.paper.heightTwips - page.BodyBottom();
    x.Open("office:automatic-styles");
    x.Open("style:page-layout").Attr("style:name", "pm1");
    // Page size comes from the paper's nominal millimetres; the margins come from twips, in
    // inches.
    x.Open("style:page-layout-properties")
        .Attr("fo:page-width", Millimetres(page.paper.widthTenthMm))
        .Attr("fo:page-height", Millimetres(page.paper.heightTenthMm))
        .Attr("style:print-orientation", page.paper.landscape ? "landscape" : "portrait")
        .Attr("fo:margin-top", Inches(top))
        .Attr("fo:margin-bottom", Inches(bottom))
        .Attr("fo:margin-left", Inches(page.marginLeft))
        .Attr("fo:margin-right", Inches(page.marginRight))
        .Close();
    if (header) {
        x.Open("style:header-style").Open("style:header-footer-properties");
        // With no minimum height the header area is just its lines, and its bottom margin is the
        // space before the text.
        x.Attr("fo:min-height", "0in").Attr("fo:margin-bottom", Inches(page.headerSpace)).Close().Close();
    }
    if (footer) {
        x.Open("style:footer-style").Open("style:header-footer-properties");
        x.Attr("fo:min-height", "0in").Attr("fo:margin-top", Inches(page.footerSpace)).Close().Close();
    }
    x.Close();
    headerStyles.Write(x);
    footerStyles.Write(x);
    x.Close();
    // The master page refers to pm1 and to the header and footer styles, all written into
    // automatic-styles above.
    x.Open("office:master-styles").Raw(lines.Finish());
    return x.Finish();
}

}  // namespace

std::string WriteOdt(const LayoutWriterInput& input) {
    SharedLayout own;
    const Layout& layout = LayoutFor(input, own);
    // Moved in, not listed: a list of entries would copy each part once more.
    std::vector<ZipEntry> entries;
    // Five parts, mimetype first as an OpenDocument package starts, then manifest, meta, styles
    // and content.
    entries.reserve(5);
    entries.push_back({"mimetype", std::string(kMime)});
    entries.push_back({"META-INF/manifest.xml", Manifest()});
    entries.push_back({"meta.xml", Meta(layout)});
    entries.push_back({"styles.xml", Styles(layout)});
    entries.push_back({"content.xml", Content(layout)});
    return ZipBytes(entries);
}

}  // namespace wp1
