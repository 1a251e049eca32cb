// Office Open XML: word/document.xml holds the text and the page (section
// properties), header1.xml and footer1.xml the header and footer lines,
// styles.xml the document's font and size, settings.xml the decimal sign the
// decimal tabs align on.
#include <string>

#include "export/LayoutModel.h"
#include "export/LayoutWriters.h"
#include "export/XmlWriter.h"
#include "export/Zip.h"

namespace wp1 {
namespace {

using namespace layout;

constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string Str(int v) { return std::to_string(v); }

void WriteRunProperties(XmlWriter& x, const SpanFormat& f) {
    x.Open("w:rPr");
    if (f.notice) x.Empty("w:rStyle", {{"w:val", "CorruptText"}});
    if (f.bold) x.Open("w:b").Close();
    if (f.italic) x.Open("w:i").Close();
    if (f.underline) x.Empty("w:u", {{"w:val", "single"}});
    if (f.vpos == VerticalPosition::Super) x.Empty("w:vertAlign", {{"w:val", "superscript"}});
    if (f.vpos == VerticalPosition::Sub) x.Empty("w:vertAlign", {{"w:val", "subscript"}});
    x.Close();
}

// A run's text: tabs as tab elements, the rest in w:t with its blanks kept.
void WriteRunText(XmlWriter& x, std::u16string_view text) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = text.find(u'\t', from);
        const std::u16string_view piece = text.substr(from, tab == std::u16string_view::npos ? tab : tab - from);
        if (!piece.empty()) x.Open("w:t").Attr("xml:space", "preserve").Text(piece).Close();
        if (tab == std::u16string_view::npos) return;
        x.Open("w:tab").Close();
        from = tab + 1;
    }
}

void WriteRun(XmlWriter& x, const Span& s) {
    if (s.format.pageNumber) x.Open("w:fldSimple").Attr("w:instr", " PAGE ");
    x.Open("w:r");
    if (!(s.format == SpanFormat{.pageNumber = s.format.pageNumber})) WriteRunProperties(x, s.format);
    WriteRunText(x, s.text);
    x.Close();
    if (s.format.pageNumber) x.Close();
}

const char* Justification(Alignment a) {
    switch (a) {
    case Alignment::Centre: return "center";
    case Alignment::Right: return "right";
    case Alignment::Justify: return "both";
    default: return nullptr;
    }
}

// Paragraphs in a row mostly share their tab stops and indent: the markup of
// their stops is made once and put in again while they stay the same.
struct TabsMarkup {
    std::vector<TabStop> tabs;
    int indentLeft = 0;
    std::string xml;  // empty until made
};

// The document's line pitch is the default of every paragraph (styles.xml);
// a paragraph states only a pitch of its own.
void WriteParagraph(XmlWriter& x, const Para& p, bool breakBefore, int lineTwips, TabsMarkup& tabs) {
    x.Open("w:p").Open("w:pPr");
    if (breakBefore) x.Open("w:pageBreakBefore").Close();
    if (!p.tabs.empty()) {
        if (tabs.xml.empty() || tabs.indentLeft != p.indentLeft || tabs.tabs != p.tabs) {
            XmlWriter t(XmlWriter::Kind::Fragment);
            t.Open("w:tabs");
            for (const TabStop& s : p.tabs)
                t.Empty("w:tab", {{"w:val", s.decimal ? "decimal" : "left"}, {"w:pos", Str(p.indentLeft + s.twips)}});
            tabs.xml = t.Finish();
            tabs.tabs = p.tabs;
            tabs.indentLeft = p.indentLeft;
        }
        x.Raw(tabs.xml);
    }
    if (p.lineTwips != lineTwips)
        x.Empty("w:spacing", {{"w:before", "0"}, {"w:after", "0"}, {"w:line", Str(p.lineTwips)}, {"w:lineRule", "exact"}});
    if (p.indentLeft != 0 || p.indentRight != 0)
        x.Empty("w:ind", {{"w:left", Str(p.indentLeft)}, {"w:right", Str(p.indentRight)}});
    if (const char* jc = Justification(p.alignment)) x.Empty("w:jc", {{"w:val", jc}});
    x.Close();
    for (const Span& s : p.spans) WriteRun(x, s);
    x.Close();
}

void WriteParagraphs(XmlWriter& x, const std::vector<Para>& paras, int lineTwips) {
    bool breakBefore = false;
    TabsMarkup tabs;
    for (const Para& p : paras) {
        WriteParagraph(x, p, breakBefore, lineTwips, tabs);
        breakBefore = p.pageBreakAfter;
    }
}

std::string Document(const Layout& layout) {
    const Page& page = layout.page;
    XmlWriter x;
    x.Open("w:document").Attr("xmlns:w", kW).Attr("xmlns:r", kR);
    x.Open("w:body");
    WriteParagraphs(x, layout.body, layout.page.lineTwips);
    x.Open("w:sectPr");
    if (!layout.header.empty()) x.Empty("w:headerReference", {{"w:type", "default"}, {"r:id", "rIdHeader"}});
    if (!layout.footer.empty()) x.Empty("w:footerReference", {{"w:type", "default"}, {"r:id", "rIdFooter"}});
    x.Open("w:pgSz").Attr("w:w", Str(page.paper.widthTwips)).Attr("w:h", Str(page.paper.heightTwips));
    if (page.paper.landscape) x.Attr("w:orient", "landscape");
    x.Close();
    // The header and footer lines stand in the margin, the text below them
    // after their spacing.
    const int top = page.marginTop + (layout.header.empty() ? 0 : kLineTwips + page.headerSpace);
    const int bottom = page.marginBottom + (layout.footer.empty() ? 0 : kLineTwips + page.footerSpace);
    x.Empty("w:pgMar", {{"w:top", Str(top)},
                        {"w:right", Str(page.marginRight)},
                        {"w:bottom", Str(bottom)},
                        {"w:left", Str(page.marginLeft)},
                        {"w:header", Str(page.marginTop)},
                        {"w:footer", Str(page.marginBottom)},
                        {"w:gutter", "0"}});
    if (layout.pageNumberStart > 0) x.Empty("w:pgNumType", {{"w:start", Str(layout.pageNumberStart)}});
    return x.Finish();
}

std::string Line(const char* root, const std::vector<Para>& paras) {
    XmlWriter x;
    x.Open(root).Attr("xmlns:w", kW).Attr("xmlns:r", kR);
    WriteParagraphs(x, paras, -1);  // one line each, at the typewriter's line pitch
    return x.Finish();
}

std::string Styles(const Layout& layout) {
    const Page& page = layout.page;
    XmlWriter x;
    x.Open("w:styles").Attr("xmlns:w", kW);
    x.Open("w:docDefaults").Open("w:rPrDefault").Open("w:rPr");
    x.Open("w:rFonts").Attr("w:ascii", page.font).Attr("w:hAnsi", page.font).Attr("w:cs", page.font);
    x.Attr("w:eastAsia", page.font).Close();
    x.Empty("w:sz", {{"w:val", Str(page.fontHalfPoints)}});
    x.Empty("w:szCs", {{"w:val", Str(page.fontHalfPoints)}});
    x.Close().Close();
    x.Open("w:pPrDefault").Open("w:pPr");
    x.Empty("w:spacing", {{"w:before", "0"}, {"w:after", "0"}, {"w:line", Str(page.lineTwips)}, {"w:lineRule", "exact"}});
    x.Close().Close().Close();
    x.Open("w:style").Attr("w:type", "paragraph").Attr("w:default", "1").Attr("w:styleId", "Normal");
    x.Empty("w:name", {{"w:val", "Normal"}});
    x.Close();
    x.Open("w:style").Attr("w:type", "character").Attr("w:styleId", "CorruptText");
    x.Empty("w:name", {{"w:val", "Corrupt text"}});
    x.Open("w:rPr").Empty("w:color", {{"w:val", "FF0000"}}).Empty("w:highlight", {{"w:val", "yellow"}}).Close();
    return x.Finish();
}

std::string Settings(const Layout& layout) {
    XmlWriter x;
    x.Open("w:settings").Attr("xmlns:w", kW);
    x.Empty("w:defaultTabStop", {{"w:val", "720"}});
    x.Empty("w:decimalSymbol", {{"w:val", layout.decimalChar == u',' ? "," : "."}});
    x.Empty("w:listSeparator", {{"w:val", layout.decimalChar == u',' ? ";" : ","}});
    return x.Finish();
}

std::string FontTable(const Layout& layout) {
    XmlWriter x;
    x.Open("w:fonts").Attr("xmlns:w", kW);
    x.Open("w:font").Attr("w:name", layout.page.font);
    x.Empty("w:altName", {{"w:val", "Courier New"}});
    x.Empty("w:family", {{"w:val", "modern"}});
    x.Empty("w:pitch", {{"w:val", "fixed"}});
    return x.Finish();
}

std::string ContentTypes(const Layout& layout) {
    const std::string main = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    XmlWriter x;
    x.Open("Types").Attr("xmlns", "http://schemas.openxmlformats.org/package/2006/content-types");
    x.Empty("Default", {{"Extension", "rels"}, {"ContentType", "application/vnd.openxmlformats-package.relationships+xml"}});
    x.Empty("Default", {{"Extension", "xml"}, {"ContentType", "application/xml"}});
    const auto part = [&](const char* name, const std::string& type) {
        x.Empty("Override", {{"PartName", name}, {"ContentType", main + type + "+xml"}});
    };
    part("/word/document.xml", "document.main");
    part("/word/styles.xml", "styles");
    part("/word/settings.xml", "settings");
    part("/word/fontTable.xml", "fontTable");
    if (!layout.header.empty()) part("/word/header1.xml", "header");
    if (!layout.footer.empty()) part("/word/footer1.xml", "footer");
    return x.Finish();
}

struct Relationship {
    std::string_view id, type, target;
};

std::string Relationships(const std::vector<Relationship>& rels) {
    XmlWriter x;
    x.Open("Relationships").Attr("xmlns", "http://schemas.openxmlformats.org/package/2006/relationships");
    for (const Relationship& r : rels)
        x.Empty("Relationship", {{"Id", r.id}, {"Type", std::string(kRelTypes) + std::string(r.type)}, {"Target", r.target}});
    return x.Finish();
}

}  // namespace

std::string WriteDocx(const LayoutWriterInput& input) {
    SharedLayout own;
    const Layout& layout = LayoutFor(input, own);
    const bool header = !layout.header.empty();
    const bool footer = !layout.footer.empty();
    std::vector<Relationship> parts{{"rIdStyles", "styles", "styles.xml"},
                                    {"rIdSettings", "settings", "settings.xml"},
                                    {"rIdFonts", "fontTable", "fontTable.xml"}};
    if (header) parts.push_back({"rIdHeader", "header", "header1.xml"});
    if (footer) parts.push_back({"rIdFooter", "footer", "footer1.xml"});
    // Moved in, not listed: a list of entries would copy each part once more.
    std::vector<ZipEntry> entries;
    entries.reserve(9);
    entries.push_back({"[Content_Types].xml", ContentTypes(layout)});
    entries.push_back({"_rels/.rels", Relationships({{"rIdDocument", "officeDocument", "word/document.xml"}})});
    entries.push_back({"word/_rels/document.xml.rels", Relationships(parts)});
    entries.push_back({"word/document.xml", Document(layout)});
    entries.push_back({"word/styles.xml", Styles(layout)});
    entries.push_back({"word/settings.xml", Settings(layout)});
    entries.push_back({"word/fontTable.xml", FontTable(layout)});
    if (header) entries.push_back({"word/header1.xml", Line("w:hdr", layout.header)});
    if (footer) entries.push_back({"word/footer1.xml", Line("w:ftr", layout.footer)});
    return ZipBytes(entries);
}

}  // namespace wp1
