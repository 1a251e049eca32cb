/*
 * Works out what a save request writes and where. Layout filters 3 to 6 pick a named writer. Other
 * filters count as RTF or text, and the sender, the mode and the ticked types decide whether float
 * text is written. SaveTarget and SaveBytes both decide through LayoutWriterName and SavesFloat,
 * so the file's name and its bytes agree.
 */
#include "app/SaveRequest.h"

#include "export/LayoutWriters.h"
#include "export/Writers.h"

namespace wp1 {

const char* LayoutWriterName(int filterIndex) {
    static const char* const kNames[] = {"odt", "docx", "html", "md"};
    // Filters map to names in order: 3 gives "odt" and 6 gives "md". For example, filter 5 gives
    // kNames[5 - 3], which is "html". Any index outside 3 to 6, including the RTF and text
    // filters, gives nullptr.
    if (filterIndex < kFilterOdt || filterIndex > kFilterMarkdown) return nullptr;
    return kNames[filterIndex - kFilterOdt];
}

bool SavesFloat(const SaveRequest& r) {
    if (r.Rtf()) {
        // An RTF is float when a user-started save has "RTF-Floattext" ticked, or when the mode is
        // float and the sender is None or Button4.
        return (r.UserStarted() && r.types.chk_toRF) || (r.saveMode == kModeFloat && r.sender == SaveSender::None) ||
               (r.saveMode == kModeFloat && r.sender == SaveSender::Button4);
    }
    // Text is plain only in the as-shown mode, and then only if a user started the save or "to
    // Text" is ticked. So a batch run in float mode writes float text.
    const bool plain = r.saveMode == kModeAsShown && (r.UserStarted() || r.types.chk_toT);
    return !plain;
}

std::filesystem::path SaveTarget(const SaveRequest& r) {
    if (!r.UserStarted()) return r.fileName;
    // A layout save changes only the extension to the writer's ending. If FindWriter finds
    // nothing, the code goes on to the RTF and text naming below.
    if (const Writer* w = r.Layout() ? FindWriter(LayoutWriterName(r.filterIndex)) : nullptr) {
        std::filesystem::path target = r.fileName;
        target.replace_extension(std::filesystem::path(std::u16string(w->ending)));
        return target;
    }
    const bool asFloat = SavesFloat(r);
    if (r.Rtf()) return asFloat ? ReplaceEnding(r.fileName, u".F.rtf") : r.fileName;
    return ReplaceEnding(r.fileName, asFloat ? u".F.txt" : u".txt");
}

std::string SaveBytes(const SaveRequest& r, const ConvertedDocument& document) {
    const TDocHeader& header = document.document.header;
    const TypedPage& page = document.conversion.page;
    if (const char* layout = LayoutWriterName(r.filterIndex)) {
        const LayoutWriterInput in{page, header, document.fonts};
        const std::string_view name(layout);
        if (name == "odt") return WriteOdt(in);
        if (name == "docx") return WriteDocx(in);
        if (name == "html") return WriteHtml(in);
        // Only "md" is left among kNames at this point, so the last branch writes Markdown.
        return WriteMarkdown(in);
    }
    const bool asFloat = SavesFloat(r);
    if (!r.Rtf()) return TextBytes(page, asFloat, r.encoding);
    return RtfBytes(header, page, document.fonts, asFloat);
}

}  // namespace wp1
