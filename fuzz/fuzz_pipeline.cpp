// The whole pipeline from bytes: a disk image of arbitrary bytes is checked,
// listed, and every document it names is read, converted and written by
// every writer - as wp1conv convert --force does, in memory. The outputs of
// each document must not depend on what was converted before it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "export/Writers.h"
#include "image/DiskImage.h"
#include "image/Document.h"
#include "view/ConvertedDocument.h"

namespace {

// Every type of the document, the way a batch writes them.
std::vector<std::string> WriteAll(const wp1::ConvertedDocument& doc) {
    std::vector<const wp1::Writer*> all;
    for (const wp1::Writer& w : wp1::Writers()) all.push_back(&w);
    return wp1::WriteDocumentBytes(doc, all, {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const wp1::DiskImage image(std::vector<std::uint8_t>(data, data + size));
    const wp1::DiskVerdict verdict = wp1::CheckDisk(image);
    if (verdict.invalidSlots.size() > verdict.entries) std::abort();
    static const wp1::ConversionOptions options;
    static const wp1::FontNames fonts;
    std::vector<std::string> first;
    std::size_t converted = 0;
    for (const wp1::DocumentRow& row : image.Rows()) {
        if (!row.slot) continue;
        const wp1::ImageDocument doc = wp1::ReadImageDocument(image, *row.slot);
        if (doc.read.bytes.size() > doc.read.blocks.size() * wp1::kBlockSize) std::abort();
        if (doc.read.bytes.empty() || converted == 3) continue;  // a few documents an input keep runs fast
        const auto files = WriteAll(wp1::ConvertForScreen(doc.document, options, fonts));
        if (converted++ == 0) first = files;
    }
    // The first document converted again on its own gives the same bytes.
    for (const wp1::DocumentRow& row : image.Rows()) {
        if (!row.slot) continue;
        const wp1::ImageDocument doc = wp1::ReadImageDocument(image, *row.slot);
        if (doc.read.bytes.empty()) continue;
        if (WriteAll(wp1::ConvertForScreen(doc.document, options, fonts)) != first) std::abort();
        break;
    }
    return 0;
}
