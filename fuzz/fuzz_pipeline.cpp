// The whole pipeline from bytes: a disk image of arbitrary bytes is checked,
// listed, and every document it names is read, converted and written by
// every writer - as wp1conv convert --any-image does, in memory. The outputs
// of each document must not depend on what was converted before it, and the
// facts every command reports agree: the grade of a document is the same in
// the check, the catalogue and the folder run's conversion; the catalogue's
// and grep's pages and line numbers are the typed page's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "convert/DiskCheck.h"
#include "convert/DocumentGrade.h"
#include "export/Search.h"
#include "export/Writers.h"
#include "image/DiskImage.h"
#include "image/Document.h"
#include "image/ImageDocuments.h"
#include "view/ConvertedDocument.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Every type of the document, the way a folder run writes them.
std::vector<std::string> WriteAll(const wp1::ConvertedDocument& doc) {
    std::vector<const wp1::Writer*> all;
    for (const wp1::Writer& w : wp1::Writers()) all.push_back(&w);
    return wp1::WriteDocumentBytes(doc, all, {});
}

wp1::Grade HealthGrade(wp1::DocumentHealth h) {
    switch (h) {
        case wp1::DocumentHealth::Whole: return wp1::Grade::Whole;
        case wp1::DocumentHealth::Damaged: return wp1::Grade::Damaged;
        case wp1::DocumentHealth::Unreadable: break;
    }
    return wp1::Grade::Failed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const wp1::DiskImage image(std::vector<std::uint8_t>(data, data + size));
    const wp1::DiskVerdict verdict = wp1::CheckDisk(image);
    Check(verdict.invalidSlots.size() <= verdict.entries);
    static const wp1::ConversionOptions options;
    static const wp1::FontNames fonts;

    const wp1::ImageDocuments docs = wp1::ReadImageDocuments(image, {true});
    const wp1::ImageCheck check = wp1::CheckImage(image, wp1::SectorFacts{});
    wp1::ReadOptions readOptions;
    readOptions.anyImage = true;
    const wp1::ImageText text = wp1::ReadImageText(image, "fuzz.img", readOptions);

    std::vector<std::string> first;
    std::size_t converted = 0;
    for (const wp1::ImageDocument& doc : docs.documents) {
        Check(doc.read.bytes.size() <= doc.read.blocks.size() * wp1::kBlockSize);
        if (doc.read.bytes.empty() || converted == 3) continue;  // a few documents an input keep runs fast
        const wp1::ConvertedDocument files = wp1::ConvertForWriting(doc.document, options, fonts, &doc.read);
        const wp1::Grade grade = wp1::GradeConverted(doc.outcome, wp1::DamageMet(files.conversion)).grade;
        const auto written = WriteAll(files);
        if (converted++ == 0) first = written;

        // The screen's conversion writes the same files and grades alike.
        const wp1::ConvertedDocument shown = wp1::ConvertForScreen(doc.document, options, fonts, true, &doc.read);
        Check(WriteAll(shown) == written);
        Check(wp1::GradeConverted(doc.outcome, wp1::DamageMet(shown.conversion)).grade == grade);

        // The check grades it so.
        for (const wp1::DocumentCheck& c : check.documents)
            if (c.read.slot == doc.slot) Check(HealthGrade(c.health) == grade);

        // The catalogue and grep: its grade, its pages, its lines' pages and
        // numbers are the typed page's.
        for (const wp1::DocumentText& d : text.documents) {
            if (d.slot != doc.slot) continue;
            Check(d.outcome.grade == grade);
            const wp1::TypedPage& page = files.conversion.page;
            Check(d.pages == page.pages);
            std::size_t i = 0;
            for (const wp1::DocumentLine& line : d.lines) {
                if (line.place != wp1::LinePlace::Text) continue;
                Check(i < page.text.lines.size());
                Check(line.page == page.text.lines[i].page && line.number == page.text.lines[i].number);
                ++i;
            }
            Check(i == page.text.lines.size());
        }
    }
    // The first document converted again on its own gives the same bytes.
    for (const wp1::ImageDocument& doc : docs.documents) {
        if (doc.read.bytes.empty()) continue;
        Check(WriteAll(wp1::ConvertForWriting(doc.document, options, fonts, &doc.read)) == first);
        break;
    }
    return 0;
}
