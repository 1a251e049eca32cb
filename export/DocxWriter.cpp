// Office Open XML: word/document.xml holds the text and the page (section
// properties), header1.xml and footer1.xml the header and footer lines,
// styles.xml the document's font, size, language, line pitch and tab stops,
// settings.xml the compatibility mode, docProps/core.xml the title.
//
// Each typed line ends in a break, its blanks kept, so that every character
// stands at its column in the monospaced face.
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

// halfPoints: a size of the run's own, 0 for the style's (pageHalfPoints).
// Super- and subscripts are set small, raised or lowered, and spaced so that
// each character still takes one column: 0.6 em of the full size.
void WriteRunProperties(XmlWriter& x, const SpanFormat& f, int halfPoints, int pageHalfPoints) {
    x.Open("w:rPr");
    if (f.notice) x.Empty("w:rStyle", {{"w:val", "Damage"}});
    if (f.bold) x.Open("w:b").Close();
    if (f.italic) x.Open("w:i").Close();
    if (f.underline) x.Empty("w:u", {{"w:val", "single"}});
    const int size = halfPoints > 0 ? halfPoints : pageHalfPoints;
    if (f.vpos != VerticalPosition::Normal) {
        const int small = (size * 58 + 50) / 100;
        constexpr int kAdvanceTwipsPerHalfPoint = 6;  // 0.6 em
        x.Empty("w:spacing", {{"w:val", Str((size - small) * kAdvanceTwipsPerHalfPoint)}});
        const int shift = f.vpos == VerticalPosition::Super ? (size * 33 + 50) / 100 : -(size * 12 + 50) / 100;
        x.Empty("w:position", {{"w:val", Str(shift)}});
        x.Empty("w:sz", {{"w:val", Str(small)}});
    } else if (halfPoints > 0) {
        x.Empty("w:sz", {{"w:val", Str(halfPoints)}});
    }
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

// halfPoints: a size of the run's own, 0 for the style's.
void WriteRun(XmlWriter& x, const Span& s, int halfPoints, int pageHalfPoints) {
    if (s.format.pageNumber) x.Open("w:fldSimple").Attr("w:instr", " PAGE ");
    x.Open("w:r");
    if (!(s.format == SpanFormat{.pageNumber = s.format.pageNumber}) || halfPoints > 0)
        WriteRunProperties(x, s.format, halfPoints, pageHalfPoints);
    WriteRunText(x, s.text);
    x.Close();
    if (s.format.pageNumber) x.Close();
}

// A typed line: its column as blanks, its spans, a break before it when it is
// not the paragraph's first.
void WriteLine(XmlWriter& x, const Line& line, bool breakBefore, int halfPoints, int pageHalfPoints) {
    if (breakBefore) x.Open("w:r").Open("w:br").Close().Close();
    if (line.column > 0)
        WriteRun(x, Span{std::u16string(static_cast<std::size_t>(line.column), u' '), {}}, halfPoints, pageHalfPoints);
    for (const Span& s : line.spans) WriteRun(x, s, halfPoints, pageHalfPoints);
}

// Paragraphs in a row mostly share their tab stops: the markup of their stops
// is made once and put in again while they stay the same.
struct TabsMarkup {
    std::vector<TabStop> tabs;
    int indentLeft = 0;
    std::string xml;  // empty until made
};

// The paragraph style carries the document's line pitch and tab stops; a
// paragraph states only what differs.
struct ParaDefaults {
    const char* style;  // "Normal", "Header", "Footer"
    int lineTwips;
    const std::vector<TabStop>& tabs;
    int fontHalfPoints;  // the page's size
};

void WriteParagraph(XmlWriter& x, const Para& p, const ParaDefaults& d, TabsMarkup& tabs) {
    x.Open("w:p").Open("w:pPr");
    if (std::string_view(d.style) != "Normal") x.Empty("w:pStyle", {{"w:val", d.style}});
    if (p.pageBreakBefore) x.Open("w:pageBreakBefore").Close();
    if (p.tabs != d.tabs || p.indentLeft != 0) {
        if (tabs.xml.empty() || tabs.indentLeft != p.indentLeft || tabs.tabs != p.tabs) {
            XmlWriter t(XmlWriter::Kind::Fragment);
            t.Open("w:tabs");
            for (const TabStop& s : d.tabs) t.Empty("w:tab", {{"w:val", "clear"}, {"w:pos", Str(s.twips)}});
            for (const TabStop& s : p.tabs) t.Empty("w:tab", {{"w:val", "left"}, {"w:pos", Str(p.indentLeft + s.twips)}});
            tabs.xml = t.Finish();
            tabs.tabs = p.tabs;
            tabs.indentLeft = p.indentLeft;
        }
        x.Raw(tabs.xml);
    }
    if (p.lineTwips != d.lineTwips)
        x.Empty("w:spacing", {{"w:before", "0"}, {"w:after", "0"}, {"w:line", Str(p.lineTwips)}, {"w:lineRule", "exact"}});
    if (p.indentLeft != 0 || p.indentRight != 0)
        x.Empty("w:ind", {{"w:left", Str(p.indentLeft)}, {"w:right", Str(p.indentRight)}});
    x.Close();
    for (std::size_t i = 0; i < p.lines.size(); ++i) WriteLine(x, p.lines[i], i > 0, p.fontHalfPoints, d.fontHalfPoints);
    x.Close();
}

void WriteParagraphs(XmlWriter& x, const std::vector<Para>& paras, const ParaDefaults& d) {
    TabsMarkup tabs;
    for (const Para& p : paras) WriteParagraph(x, p, d, tabs);
}

std::vector<TabStop> DocumentTabs(const Layout& layout) {
    for (const Para& p : layout.body)
        if (!p.marker) return p.tabs;
    return {};
}

std::string Document(const Layout& layout) {
    const Page& page = layout.page;
    XmlWriter x;
    x.Open("w:document").Attr("xmlns:w", kW).Attr("xmlns:r", kR);
    x.Open("w:body");
    const std::vector<TabStop> tabs = DocumentTabs(layout);
    WriteParagraphs(x, layout.body, {"Normal", layout.page.lineTwips, tabs, layout.page.fontHalfPoints});
    x.Open("w:sectPr");
    if (!layout.header.empty()) x.Empty("w:headerReference", {{"w:type", "default"}, {"r:id", "rIdHeader"}});
    if (!layout.footer.empty()) x.Empty("w:footerReference", {{"w:type", "default"}, {"r:id", "rIdFooter"}});
    x.Open("w:pgSz").Attr("w:w", Str(page.paper.widthTwips)).Attr("w:h", Str(page.paper.heightTwips));
    if (page.paper.landscape) x.Attr("w:orient", "landscape");
    x.Close();
    // The header line stands at the top margin, the text after its space; the
    // text ends the header's lines of text further down.
    const int bottom = page.paper.heightTwips - page.BodyBottom();
    x.Empty("w:pgMar", {{"w:top", Str(page.bodyTop)},
                        {"w:right", Str(page.marginRight)},
                        {"w:bottom", Str(bottom)},
                        {"w:left", Str(page.marginLeft)},
                        {"w:header", Str(page.marginTop)},
                        {"w:footer", Str(page.marginBottom)},
                        {"w:gutter", "0"}});
    if (layout.pageNumberStart > 0) x.Empty("w:pgNumType", {{"w:start", Str(layout.pageNumberStart)}});
    return x.Finish();
}

std::string LinesPart(const char* root, const char* style, const std::vector<Para>& paras, int fontHalfPoints) {
    XmlWriter x;
    x.Open(root).Attr("xmlns:w", kW).Attr("xmlns:r", kR);
    const std::vector<TabStop> none;
    WriteParagraphs(x, paras, {style, kLineTwips, none, fontHalfPoints});
    return x.Finish();
}

// A language tag as Word writes it: "de-DE", "en-GB".
std::string LanguageOfText(Language language) {
    switch (language) {
    case Language::German: return "de-DE";
    case Language::English: return "en-GB";
    default: return "";
    }
}

void LineStyle(XmlWriter& x, const char* id, const char* name) {
    x.Open("w:style").Attr("w:type", "paragraph").Attr("w:styleId", id);
    x.Empty("w:name", {{"w:val", name}});
    x.Empty("w:basedOn", {{"w:val", "Normal"}});
    x.Open("w:pPr");
    x.Empty("w:spacing", {{"w:before", "0"}, {"w:after", "0"}, {"w:line", Str(kLineTwips)}, {"w:lineRule", "exact"}});
    x.Close();
    x.Close();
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
    const std::string language = LanguageOfText(layout.language);
    if (!language.empty()) x.Empty("w:lang", {{"w:val", language}});
    x.Close().Close();
    x.Open("w:pPrDefault").Open("w:pPr");
    x.Empty("w:widowControl", {{"w:val", "0"}});
    x.Empty("w:spacing", {{"w:before", "0"}, {"w:after", "0"}, {"w:line", Str(page.lineTwips)}, {"w:lineRule", "exact"}});
    x.Close().Close().Close();
    x.Open("w:style").Attr("w:type", "paragraph").Attr("w:default", "1").Attr("w:styleId", "Normal");
    x.Empty("w:name", {{"w:val", "Normal"}});
    x.Empty("w:qFormat", {});
    const std::vector<TabStop> tabs = DocumentTabs(layout);
    if (!tabs.empty()) {
        x.Open("w:pPr").Open("w:tabs");
        for (const TabStop& s : tabs) x.Empty("w:tab", {{"w:val", "left"}, {"w:pos", Str(s.twips)}});
        x.Close().Close();
    }
    x.Close();
    LineStyle(x, "Header", "header");
    LineStyle(x, "Footer", "footer");
    x.Open("w:style").Attr("w:type", "character").Attr("w:styleId", "Damage");
    x.Empty("w:name", {{"w:val", "Damage"}});
    x.Open("w:rPr").Empty("w:color", {{"w:val", "FF0000"}}).Empty("w:highlight", {{"w:val", "yellow"}}).Close();
    return x.Finish();
}

// Word's current compatibility mode: a file without it opens in the mode of
// an older version.
constexpr std::string_view kCompatibilityMode = "15";

std::string Settings() {
    XmlWriter x;
    x.Open("w:settings").Attr("xmlns:w", kW);
    x.Empty("w:defaultTabStop", {{"w:val", "720"}});
    x.Open("w:compat");
    x.Empty("w:compatSetting", {{"w:name", "compatibilityMode"},
                                {"w:uri", "http://schemas.microsoft.com/office/word"},
                                {"w:val", kCompatibilityMode}});
    return x.Finish();
}

std::string FontTable(const Layout& layout) {
    XmlWriter x;
    x.Open("w:fonts").Attr("xmlns:w", kW);
    x.Open("w:font").Attr("w:name", layout.page.font);
    x.Empty("w:altName", {{"w:val", "Liberation Mono"}});
    x.Empty("w:family", {{"w:val", "modern"}});
    x.Empty("w:pitch", {{"w:val", "fixed"}});
    return x.Finish();
}

// The document's properties: its title and subject. The WP-1 kept no dates
// with its documents, so none are given.
std::string CoreProperties(const Layout& layout) {
    XmlWriter x;
    x.Open("cp:coreProperties")
        .Attr("xmlns:cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties")
        .Attr("xmlns:dc", "http://purl.org/dc/elements/1.1/");
    x.Open("dc:title").Text(layout.title).Close();
    if (!layout.subject.empty()) x.Open("dc:subject").Text(layout.subject).Close();
    x.Open("dc:creator").Text("wp1rescue").Close();
    const std::string language = LanguageOfText(layout.language);
    if (!language.empty()) x.Open("dc:language").Text(language).Close();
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
    x.Empty("Override", {{"PartName", "/docProps/core.xml"},
                         {"ContentType", "application/vnd.openxmlformats-package.core-properties+xml"}});
    return x.Finish();
}

struct Relationship {
    std::string_view id, type, target;
};

std::string Relationships(const std::vector<Relationship>& rels) {
    XmlWriter x;
    x.Open("Relationships").Attr("xmlns", "http://schemas.openxmlformats.org/package/2006/relationships");
    for (const Relationship& r : rels) {
        // A type is named in full where it is not one of the office document's.
        const std::string type = r.type.starts_with("http") ? std::string(r.type) : std::string(kRelTypes) + std::string(r.type);
        x.Empty("Relationship", {{"Id", r.id}, {"Type", type}, {"Target", r.target}});
    }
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
    entries.reserve(10);
    entries.push_back({"[Content_Types].xml", ContentTypes(layout)});
    entries.push_back({"_rels/.rels",
                       Relationships({{"rIdDocument", "officeDocument", "word/document.xml"},
                                      {"rIdCore", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                                       "docProps/core.xml"}})});
    entries.push_back({"docProps/core.xml", CoreProperties(layout)});
    entries.push_back({"word/_rels/document.xml.rels", Relationships(parts)});
    entries.push_back({"word/document.xml", Document(layout)});
    entries.push_back({"word/styles.xml", Styles(layout)});
    entries.push_back({"word/settings.xml", Settings()});
    entries.push_back({"word/fontTable.xml", FontTable(layout)});
    if (header) entries.push_back({"word/header1.xml", LinesPart("w:hdr", "Header", layout.header, layout.page.fontHalfPoints)});
    if (footer) entries.push_back({"word/footer1.xml", LinesPart("w:ftr", "Footer", layout.footer, layout.page.fontHalfPoints)});
    return ZipBytes(entries);
}

}  // namespace wp1
