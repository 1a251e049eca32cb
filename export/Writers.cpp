/*
 * A table maps each file type's name, file ending and title to a function that turns one converted
 * document into the bytes of one file. Lookups, the "All types" subset and single-file writes go
 * through that table. The RTF and text writers call RtfBytes and TextBytes. The layout writers get
 * a LayoutWriterInput that points into a DocumentWrites, so several layout types of one document
 * can share one layout. WriteDocumentBytes writes many files of one document: it builds the RTF
 * lines at most once, keeps one DocumentWrites for all its writers, and records each writer's
 * unencodable count in its WriteNote.
 */
#include "export/Writers.h"

#include <algorithm>
#include <optional>

#include "base/wbasic.h"
#include "export/LayoutWriters.h"

namespace wp1 {
namespace {

std::string WriteRtf(const ConvertedDocument& d, const WriteOptions&, DocumentWrites&) {
    return RtfBytes(d.document.header, d.conversion.page, d.fonts, false);
}
std::string WriteRtfFloat(const ConvertedDocument& d, const WriteOptions&, DocumentWrites&) {
    return RtfBytes(d.document.header, d.conversion.page, d.fonts, true);
}
// Reset so that the count left in shared belongs to this write alone, whatever an earlier write
// put there.
std::string WriteText(const ConvertedDocument& d, const WriteOptions& o, DocumentWrites& shared) {
    shared.unencodable = 0;
    return TextBytes(d.conversion.page, false, o.encoding, &shared.unencodable);
}
std::string WriteTextFloat(const ConvertedDocument& d, const WriteOptions& o, DocumentWrites& shared) {
    shared.unencodable = 0;
    return TextBytes(d.conversion.page, true, o.encoding, &shared.unencodable);
}

// The input keeps a pointer to shared.layout, so shared must live through the writer call. Layout
// writers given the same DocumentWrites reach the same shared layout.
LayoutWriterInput LayoutInput(const ConvertedDocument& d, DocumentWrites& shared) {
    return {d.conversion.page, d.document.header, d.fonts, &shared.layout, d.name, d.image};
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
#if WP1_PDF
std::string WritePdfFile(const ConvertedDocument& d, const WriteOptions&, DocumentWrites& shared) {
    return WritePdf(LayoutInput(d, shared));
}
#endif

// The order is a rule: AllTypesWriters takes the first kAllTypes entries, so the four RTF and text
// writers must stay in front. Without WP1_PDF there is no "pdf" entry, and FindWriter gives
// nullptr for that name.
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
#if WP1_PDF
    {"pdf", u".pdf", "PDF, the typed page with its fonts", WritePdfFile},
#endif
};
// How many leading entries of kWriters form "All types".
constexpr std::size_t kAllTypes = 4;

}  // namespace

std::span<const Writer> Writers() { return kWriters; }

// Each call makes its own DocumentWrites, so nothing is shared with other calls. When note is
// null, the count is dropped.
std::string WriteFile(const Writer& writer, const ConvertedDocument& document, const WriteOptions& options,
                      WriteNote* note) {
    DocumentWrites shared;
    std::string bytes = writer.write(document, options, shared);
    if (note) note->unencodable = shared.unencodable;
    return bytes;
}

// For example, 1 gives "1 character has … was written", while 0 and 3 take the plural form.
std::u16string UnencodableText(std::size_t unencodable) {
    return U16(std::to_string(unencodable)) +
           (unencodable == 1 ? u" character has no Windows-1252 form and was written as '?'"
                             : u" characters have no Windows-1252 form and were written as '?'");
}

// A linear search by exact, case-sensitive name that returns the first match.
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

bool HeaderGroupFor(const TDocHeader& header, const TypedPage& page) {
    return FieldHasContent(header.HeaderText()) || ShowsText(page.header);
}

bool FooterGroupFor(const TDocHeader& header, const TypedPage& page) {
    return FieldHasContent(header.FooterText()) || ShowsText(page.footer);
}

std::string RtfBytes(const TDocHeader& header, const TypedPage& page, const FontNames& fonts, bool asFloat) {
    const bool headerGroup = HeaderGroupFor(header, page);
    LineList lines = RtfSaveLines(page, fonts, headerGroup, FooterGroupFor(header, page));
    // The shown RTF is the lines encoded as they are.
    if (!asFloat) return EncodeLines(lines, TextEncoding::Cp1252);
    // The prolog and the header group stay out of the per-line steps.
    const std::size_t untouched = std::min<std::size_t>(lines.size(), headerGroup ? 2 : 1);
    return EncodeText(FloatRtfText(lines, untouched), TextEncoding::Cp1252);
}

std::string TextBytes(const TypedPage& page, bool asFloat, TextEncoding encoding, std::size_t* unencodable) {
    if (!asFloat) return EncodeShownText(page, encoding, unencodable);
    return EncodeText(FloatShownText(page), encoding, unencodable);
}

// Unlike WriteFile, one DocumentWrites serves all the writers here, and the RTF writers are not
// called through write: their bytes are built inline from cached lines.
std::vector<std::string> WriteDocumentBytes(const ConvertedDocument& d, std::span<const Writer* const> writers,
                                            const WriteOptions& options, std::vector<WriteNote>* notes) {
    const TDocHeader& header = d.document.header;
    const TypedPage& page = d.conversion.page;
    // The RTF file's lines are made on first use; the last writer to use
    // them takes them, the others work on a copy.
    std::size_t lastRtf = writers.size();
    // Example: for rtf, rtf-float, txt, txt-float, lastRtf ends as 1. rtf at 0 builds and encodes
    // the lines, and rtf-float at 1 moves them out. With no RTF writer, lastRtf stays
    // writers.size() and no lines are made.
    for (std::size_t i = 0; i < writers.size(); ++i) {
        const auto write = writers[i]->write;
        if (write == WriteRtf || write == WriteRtfFloat) lastRtf = i;
    }
    std::optional<LineList> rtf;
    bool headerGroup = false;
    // After a move, *rtf is left emptied. That is harmless only because the move happens at the
    // last RTF writer, so no later writer reads it.
    const auto take = [](std::optional<LineList>& lines, bool last) { return last ? std::move(*lines) : *lines; };

    DocumentWrites shared;
    std::vector<std::string> files;
    files.reserve(writers.size());
    if (notes) notes->assign(writers.size(), WriteNote{});
    for (std::size_t i = 0; i < writers.size(); ++i) {
        const auto write = writers[i]->write;
        std::size_t unencodable = 0;
        // RTF writers are recognised by their function pointer. They never count unencodable
        // characters, so their notes keep 0.
        if (write == WriteRtf || write == WriteRtfFloat) {
            if (!rtf) {
                headerGroup = HeaderGroupFor(header, page);
                rtf = RtfSaveLines(page, d.fonts, headerGroup, FooterGroupFor(header, page));
            }
            if (write == WriteRtf) {
                // rtf reads the cached lines without taking them, so an rtf-float later in the
                // list can still use them.
                files.push_back(EncodeLines(*rtf, TextEncoding::Cp1252));
            } else {
                LineList lines = take(rtf, i == lastRtf);
                const std::size_t untouched = std::min<std::size_t>(lines.size(), headerGroup ? 2 : 1);
                files.push_back(EncodeText(FloatRtfText(lines, untouched), TextEncoding::Cp1252));
            }
        } else {
            // Reset for each writer, so one writer's count does not leak into the next writer's
            // note.
            shared.unencodable = 0;
            files.push_back(write(d, options, shared));
            unencodable = shared.unencodable;
        }
        if (notes) (*notes)[i].unencodable = unencodable;
    }
    return files;
}

}  // namespace wp1
