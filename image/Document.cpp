/*
 * Turns a document file's bytes into a Document: its header record, tab stops, text stream and how
 * the stream ended. Those results are then reported as graded Outcome notes. ReadImageDocument
 * ties this to a disk image. It reads the slot's chain with DiskImage::ReadDocument, parses the
 * bytes as a file, and joins the chain's damage notes with the document's own.
 */
#include "image/Document.h"

#include <algorithm>

#include "base/FileIo.h"
#include "base/wbasic.h"

namespace wp1 {

Document ParseDocument(std::span<const std::uint8_t> file) {
    Document doc;
    // A short file fills only the start of the header, and the remaining header bytes stay zero.
    // headerBytes is what HeaderComplete is judged by.
    doc.headerBytes = std::min(file.size(), kHeaderSize);
    std::copy_n(file.begin(), doc.headerBytes, doc.header.bytes.begin());
    doc.textStream = ParseTabArea(doc.header, doc.tabStops);
    // A short document can end inside the header's tab area; what follows
    // the header is read all the same, as the conversion always has.
    const auto& head = doc.textStream;
    bool endInHeader = false;
    // The mark counts if both of its bytes lie within the text taken from the tab area.
    for (std::size_t i = 0; i + 1 < head.size() && !endInHeader; ++i) endInHeader = head[i] == 0x0B && head[i + 1] == 0xFF;
    // The mark may also straddle the header's end: 0x0B last in the tab area.
    if (!head.empty() && head.back() == 0x0B && file.size() > kHeaderSize && file[kHeaderSize] == 0xFF)
        endInHeader = true;
    // The header's text bytes stay first in the stream. The file's later bytes follow them even
    // when the mark was already found in the header.
    doc.streamEnd = AppendTextStream(file, doc.textStream);
    // Empty is left as it is, so a file with nothing after the header keeps its Empty note.
    if (endInHeader && doc.streamEnd == StreamRead::FileEnd) doc.streamEnd = StreamRead::EndMark;
    return doc;
}

LoadedDocument LoadDocumentFile(const std::filesystem::path& file) {
    LoadedDocument loaded;
    const FileRead read = ReadWholeFile(file);
    if (!read.opened || !read.message.empty()) {
        loaded.error = PathMessage(file, read.message);
        loaded.reason = read.message;
        return loaded;
    }
    loaded.document = ParseDocument(read.bytes);
    return loaded;
}

namespace {

std::u16string Num(std::size_t v) { return U16(std::to_string(v)); }

}  // namespace

// The missing-mark note is added only for a whole header. An incomplete header's note already says
// to read what is there.
Outcome DocumentDamage(const Document& document) {
    Outcome o;
    if (!document.HeaderComplete())
        o.Note(Grade::Damaged, u"the document header is incomplete (" + Num(document.headerBytes) + u" of " +
                                   Num(kHeaderSize) + u" bytes); read what is there");
    switch (document.streamEnd) {
    case StreamRead::Empty: o.Note(Grade::Damaged, u"the document has no text after its header"); break;
    case StreamRead::FileEnd:
        if (document.HeaderComplete())
            o.Note(Grade::Damaged, u"the text ends without its end mark; read what is there");
        break;
    default: break;
    }
    return o;
}

Outcome ChainOutcome(const DocumentBytes& read, std::u16string_view done) {
    Outcome o;
    const ChainDamage& d = read.damage;
    // When every chained block lies past the image's end, for example all 3 of 3, a single Failed
    // note replaces the detailed notes.
    if (read.bytes.empty() && !read.blocks.empty() && d.missingBlocks.size() == read.blocks.size()) {
        o.Note(Grade::Failed, std::u16string(kNoBlockInside));
        return o;
    }
    if (d.cycle)
        o.Note(Grade::Damaged, u"the block chain leads back into itself after " + Num(read.blocks.size()) +
                                   (read.blocks.size() == 1 ? u" block" : u" blocks") + (done.empty() ? u"" : u"; " + std::u16string(done) + u" up to there"));
    if (!d.missingBlocks.empty())
        o.Note(Grade::Damaged, Num(d.missingBlocks.size()) + u" of " + Num(read.blocks.size()) +
                                   (d.missingBlocks.size() == 1 ? u" blocks lies" : u" blocks lie") +
                                   u" past the end of the image" +
                                   (done.empty() ? u"" : u"; " + std::u16string(done) + u" what is there"));
    if (d.partialBlock)
        o.Note(Grade::Damaged, u"the image ends inside block " + Num(*d.partialBlock) + u"; its bytes were kept");
    return o;
}

ImageDocument ReadImageDocument(const DiskImage& image, std::size_t slot) {
    ImageDocument doc;
    doc.slot = slot;
    doc.name = TrimBlanks(image.EntryName(slot));
    doc.read = image.ReadDocument(slot);
    doc.document = ParseDocument(doc.read.bytes);
    doc.outcome = ChainOutcome(doc.read);
    // This covers an empty chain as well as one whose blocks all lie past the end. Either way, the
    // chain notes are replaced by the single Failed note.
    if (doc.read.bytes.empty()) {
        // Nothing was read: one plain message instead of the damage notes of
        // an empty document.
        doc.outcome = Outcome{};
        doc.outcome.Note(Grade::Failed, std::u16string(kNoBlockInside));
        return doc;
    }
    Outcome parsed = DocumentDamage(doc.document);
    // Each message from the parse is given the parse outcome's overall grade, not a grade of its
    // own.
    for (auto& m : parsed.messages) doc.outcome.Note(parsed.grade, std::move(m));
    return doc;
}

}  // namespace wp1
