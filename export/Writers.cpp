#include "export/Writers.h"

#include <algorithm>

#include "export/LayoutWriters.h"

namespace wp1 {
namespace {

bool ShowsText(const ScreenModel& screen, ScreenPart part) {
    for (const auto& line : screen.Lines(part)) {
        if (line.find_first_not_of(u" \v") != std::u16string::npos) return true;
    }
    return false;
}

std::string WriteRtf(const ConvertedDocument& d, const WriteOptions&, DocumentWrites&) {
    return RtfBytes(d.document.header, d.screen, false);
}
std::string WriteRtfFloat(const ConvertedDocument& d, const WriteOptions&, DocumentWrites&) {
    return RtfBytes(d.document.header, d.screen, true);
}
std::string WriteText(const ConvertedDocument& d, const WriteOptions& o, DocumentWrites&) {
    return TextBytes(d.screen, false, o.encoding);
}
std::string WriteTextFloat(const ConvertedDocument& d, const WriteOptions& o, DocumentWrites&) {
    return TextBytes(d.screen, true, o.encoding);
}

LayoutWriterInput LayoutInput(const ConvertedDocument& d, DocumentWrites& shared) {
    return {d.screen, d.document.header, d.screen.fonts, &shared.layout};
}
std::string WriteOdtFile(const ConvertedDocument& d, const WriteOptions&, DocumentWrites& shared) {
    return WriteOdt(LayoutInput(d, shared));
}
std::string WriteDocxFile(const ConvertedDocument& d, const WriteOptions&, DocumentWrites& shared) {
    return WriteDocx(LayoutInput(d, shared));
}
std::string WriteHtmlFile(const ConvertedDocument& d, const WriteOptions&, DocumentWrites& shared) {
    return WriteHtml(LayoutInput(d, shared));
}
std::string WriteMarkdownFile(const ConvertedDocument& d, const WriteOptions&, DocumentWrites& shared) {
    return WriteMarkdown(LayoutInput(d, shared));
}

constexpr Writer kWriters[] = {
    {"rtf", u".rtf", "RTF, as shown", WriteRtf},
    {"rtf-float", u".F.rtf", "RTF, float text", WriteRtfFloat},
    {"txt", u".txt", "plain text, as shown", WriteText},
    {"txt-float", u".F.txt", "plain text, float text", WriteTextFloat},
    // The page as it was typed: paper, margins, pitch, spacing and tabs.
    {"odt", u".odt", "OpenDocument text", WriteOdtFile},
    {"docx", u".docx", "Word document (Office Open XML)", WriteDocxFile},
    {"html", u".html", "web page (HTML)", WriteHtmlFile},
    {"md", u".md", "Markdown", WriteMarkdownFile},
};
constexpr std::size_t kAllTypes = 4;

}  // namespace

std::span<const Writer> Writers() { return kWriters; }

std::string WriteFile(const Writer& writer, const ConvertedDocument& document, const WriteOptions& options) {
    DocumentWrites shared;
    return writer.write(document, options, shared);
}

const Writer* FindWriter(std::string_view name) {
    for (const Writer& w : kWriters)
        if (w.name == name) return &w;
    return nullptr;
}

std::vector<const Writer*> AllTypesWriters() {
    std::vector<const Writer*> all;
    for (std::size_t i = 0; i < kAllTypes; ++i) all.push_back(&kWriters[i]);
    return all;
}

bool HeaderGroupFor(const TDocHeader& header, const ScreenModel& screen) {
    return FieldHasContent(header.HeaderText()) || ShowsText(screen, ScreenPart::HeaderLine);
}

bool FooterGroupFor(const TDocHeader& header, const ScreenModel& screen) {
    return FieldHasContent(header.FooterText()) || ShowsText(screen, ScreenPart::FooterLine);
}

std::string RtfBytes(const TDocHeader& header, const ScreenModel& screen, bool asFloat) {
    const bool headerGroup = HeaderGroupFor(header, screen);
    LineList lines = RtfSaveLines(screen, headerGroup, FooterGroupFor(header, screen));
    if (asFloat) {
        // The prolog and the header group stay out of the per-line steps.
        const std::size_t untouched = std::min<std::size_t>(lines.size(), headerGroup ? 2 : 1);
        FloatRtf(lines, untouched);
    }
    return EncodeLines(lines, TextEncoding::Cp1252);
}

std::string TextBytes(const ScreenModel& screen, bool asFloat, TextEncoding encoding) {
    return EncodeLines(TextSaveLines(screen, asFloat), encoding);
}

}  // namespace wp1
