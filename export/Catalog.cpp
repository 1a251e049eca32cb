/*
 * Turns the text read from disk images into catalogue rows and reads many images in parallel.
 * CatalogRows maps one image's ImageText to rows: one per document, or a single row without a slot
 * when the image read was fatal. MakeCatalog reads each listed image with ReadImageFileText as a
 * task under RunOrdered, and its done callback collects the results and passes each to imageDone.
 */
#include "export/Catalog.h"

#include "base/OrderedTasks.h"
#include "base/wbasic.h"

namespace wp1 {
namespace fs = std::filesystem;

const char* ReadVerdictName(ReadVerdict verdict) {
    switch (verdict) {
    case ReadVerdict::Whole: return "whole";
    case ReadVerdict::Damaged: return "damaged";
    case ReadVerdict::Unreadable: return "unreadable";
    }
    // Reached only when verdict holds a value outside the three enumerators.
    return "unreadable";
}

std::string TextStreamHash(std::span<const std::uint8_t> stream) {
    // The FNV-1a offset basis and prime: an empty stream hashes to "cbf29ce484222325".
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const std::uint8_t b : stream) {
        h ^= b;
        h *= 0x100000001B3ull;
    }
    static const char kHex[] = "0123456789abcdef";
    std::string out(16, '0');
    // Fills from the last digit while shifting four bits at a time, so the most significant digit
    // comes first and leading zeros are kept.
    for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<std::size_t>(i)] = kHex[h & 0xF];
    return out;
}

std::vector<CatalogRow> CatalogRows(const ImageText& text, std::vector<std::u16string>* imageProblems) {
    std::vector<CatalogRow> rows;
    // imageProblems is left untouched here, since the image's messages become the single row's
    // problems.
    if (text.outcome.grade == Grade::Fatal) {
        CatalogRow& row = rows.emplace_back();
        row.image = text.image;
        row.verdict = ReadVerdict::Unreadable;
        row.problems = text.outcome.messages;
        return rows;
    }
    if (imageProblems) *imageProblems = text.outcome.messages;
    for (const DocumentText& doc : text.documents) {
        CatalogRow& row = rows.emplace_back();
        row.image = text.image;
        row.slot = doc.slot;
        row.name = doc.name;
        row.blocks = doc.blocks;
        row.bytes = doc.bytes;
        row.problems = doc.outcome.messages;
        // An unreadable document keeps its name and sizes, but its pages, layout, first line and
        // hash stay empty or zero.
        if (doc.outcome.grade >= Grade::Failed) {
            row.verdict = ReadVerdict::Unreadable;
            continue;
        }
        row.verdict = doc.outcome.Whole() ? ReadVerdict::Whole : ReadVerdict::Damaged;
        row.pages = doc.pages;
        row.lines = doc.layout.sumLines;
        row.pitch = doc.layout.cpi;
        row.paper = doc.layout.paperName;
        row.hash = TextStreamHash(doc.stream);
        for (const DocumentLine& line : doc.lines) {
            if (line.place != LinePlace::Text) continue;
            std::u16string trimmed = TrimBlanks(line.text);
            if (trimmed.empty()) continue;
            row.firstLine = std::move(trimmed);
            break;
        }
    }
    return rows;
}

std::vector<CatalogImage> MakeCatalog(const std::vector<fs::path>& images, const ReadOptions& options,
                                      const std::function<void(const CatalogImage&)>& imageDone,
                                      const std::function<bool()>& cancelled, unsigned threads) {
    std::vector<CatalogImage> out;
    out.reserve(images.size());
    const std::function<CatalogImage(std::size_t)> task = [&](std::size_t i) {
        CatalogImage image;
        image.image = images[i];
        image.rows = CatalogRows(ReadImageFileText(images[i], options), &image.problems);
        return image;
    };
    // Only this callback touches out, so after a cancel it holds just the images already
    // delivered.
    const std::function<void(std::size_t, CatalogImage&&)> done = [&](std::size_t, CatalogImage&& image) {
        out.push_back(std::move(image));
        if (imageDone) imageDone(out.back());
    };
    // An empty cancelled function counts as never cancelled.
    RunOrdered(images.size(), task, done, [&] { return cancelled && cancelled(); }, threads);
    return out;
}

}  // namespace wp1
