/*
 * Sorts a disk image's directory rows into read documents, read hidden entries and entries left
 * out, after a verdict on the whole image decides whether to read at all. ReadImageDocuments fills
 * the ImageDocuments result in one pass over the image's rows. Named and OfSlot then search the
 * documents and hidden lists that pass filled. Messages about the image are noted on the result's
 * outcome, while each read entry carries its own outcome.
 */
#include "image/ImageDocuments.h"

#include <algorithm>

#include "base/wbasic.h"

namespace wp1 {

namespace {

std::u16string Num(std::size_t v) { return U16(std::to_string(v)); }

bool Listed(const std::vector<std::size_t>& slots, std::size_t slot) {
    return std::find(slots.begin(), slots.end(), slot) != slots.end();
}

// A document entry's chain read (one plain message when none of its blocks
// lies inside the image: ReadImageDocument gives it).
ImageDocument ReadEntry(const DiskImage& image, std::size_t slot, bool hidden) {
    // The chain is read the same way for hidden and visible entries. The hidden flag is set here
    // from the row kind the caller found.
    ImageDocument doc = ReadImageDocument(image, slot);
    doc.hidden = hidden;
    return doc;
}

}  // namespace

std::u16string HiddenLeftOutNote() { return u"hidden, not converted; name it to show or extract it"; }

std::vector<const ImageDocument*> ImageDocuments::Named(std::u16string_view name) const {
    const std::u16string wanted = TrimBlanks(name);
    std::vector<const ImageDocument*> out;
    // Both lists are searched, so a hidden entry is found by its name like any document. The sort
    // below merges the hits from both lists into slot order.
    for (const auto* list : {&documents, &hidden})
        for (const ImageDocument& d : *list)
            if (d.name == wanted) out.push_back(&d);
    std::sort(out.begin(), out.end(), [](const ImageDocument* a, const ImageDocument* b) { return a->slot < b->slot; });
    return out;
}

const ImageDocument* ImageDocuments::OfSlot(std::size_t slot) const {
    // Searches documents before hidden and returns the first entry with that slot.
    for (const auto* list : {&documents, &hidden})
        for (const ImageDocument& d : *list)
            if (d.slot == slot) return &d;
    return nullptr;
}

ImageDocuments ReadImageDocuments(const DiskImage& image, const ImageDocumentOptions& options) {
    ImageDocuments out;
    out.verdict = CheckDisk(image);
    // An empty image is refused even with anyImage. An image that does not look like a WP-1 disk
    // is refused only without it. A refused result has no rows and no documents.
    if (out.verdict.empty || (!out.verdict.LooksLikeWp1() && !options.anyImage)) {
        out.refused = true;
        out.outcome.Note(Grade::Fatal, Utf8ToU16(out.verdict.Text()));
        return out;
    }
    // Reached only with anyImage: the verdict against the image becomes a Damaged note, and
    // reading goes on.
    if (!out.verdict.LooksLikeWp1()) out.outcome.Note(Grade::Damaged, Utf8ToU16(out.verdict.Text()) + u"; read all the same");
    if (!image.DirectoryComplete()) out.outcome.Note(Grade::Damaged, Utf8ToU16(ShortDirectoryNote(image)));
    out.rows = image.Rows();
    for (const DocumentRow& row : out.rows) {
        // Rows without a slot, and rows of any kind other than document or hidden, are passed
        // over.
        if (!row.slot || (row.kind != RowKind::Document && row.kind != RowKind::Hidden)) continue;
        const std::size_t slot = *row.slot;
        // A slot the verdict calls unusable is left out with its reason, unless anyImage is set.
        // With anyImage the entry is read anyway and still noted Damaged. Either way the note
        // names the slot and the trimmed name, as in slot 7 ("LETTER").
        if (Listed(out.verdict.unusableSlots, slot)) {
            const std::u16string name = TrimBlanks(image.EntryName(slot));
            const std::u16string what = u"the directory entry in slot " + Num(slot) + u" (\"" + name +
                                        u"\") cannot be a WP-1 document's; ";
            if (!options.anyImage) {
                out.leftOut.push_back({slot, name, what + u"left out"});
                out.outcome.Note(Grade::Damaged, out.leftOut.back().reason);
                continue;
            }
            out.outcome.Note(Grade::Damaged, what + u"read all the same");
        }
        // Hidden rows go to hidden and the rest to documents, each list kept in row order.
        const bool hidden = row.kind == RowKind::Hidden;
        (hidden ? out.hidden : out.documents).push_back(ReadEntry(image, slot, hidden));
    }
    return out;
}

}  // namespace wp1
