/*
 * Loads the sample documents that tests check, converted as the screen shows them. LoadFrom reads
 * either one ".wp1" document file or every document row of an ".img" disk image. Take converts
 * each document with the default options and fonts and packs the screen model, typed page, header
 * and fonts into a SampleDocument. AllSampleDocuments walks the samples folder, and the two single
 * loaders throw when nothing shows. PartOfBody and PageOfBodies build reference parts from
 * hand-made RTF bodies instead.
 */
#include "support/SampleDocument.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string_view>

#include "base/wbasic.h"
#include "image/DiskImage.h"
#include "image/Document.h"
#include "view/ConvertedDocument.h"
#include "support/RtfReader.h"

namespace wp1::test {
namespace fs = std::filesystem;

namespace {

// A document name as it may stand in a file name.
std::string FileNameOf(std::string_view name) {
    std::string out;
    // Every character other than an ASCII letter, digit or '-' becomes '_', one for one, so "WAS?"
    // gives "WAS_". The unsigned char cast keeps isalnum defined for bytes above 0x7F.
    for (const char c : name) out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
    return out.empty() ? "_" : out;
}

bool EndsWith(const fs::path& p, std::string_view ext) {
    // extension() keeps the dot and is lower-cased before an exact compare, so "BRIEF.WP1" matches
    // ".wp1". A name without an extension gives an empty string and matches nothing.
    std::string e = p.extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
    return e == ext;
}

SampleDocument Take(const std::string& file, const std::string& document, Document doc) {
    // The options are built once and shared by every call. The fonts are stored in the result, so
    // writers later use the same fonts the conversion used.
    static const ConversionOptions options;
    const FontNames fonts;
    ConvertedDocument converted = ConvertForScreen(std::move(doc), options, fonts);
    // The document field holds the name in file-name form, while file keeps the sample's real file
    // name.
    return SampleDocument{file, FileNameOf(document), std::move(converted.screen), std::move(converted.conversion.page),
                          converted.document.header, fonts};
}

// Shows the documents of one sample file, each on its own as a batch does;
// wanted, when given, picks one. Documents without a byte in the image are
// left out, as the batch leaves them out.
void LoadFrom(const fs::path& file, const std::string* wanted, std::vector<SampleDocument>& out) {
    const std::string name = file.filename().string();
    if (EndsWith(file, ".wp1")) {
        LoadedDocument loaded = wp1::LoadDocumentFile(file);
        // A ".wp1" file names its document by its stem and ignores wanted. A failed load adds
        // nothing.
        if (loaded.document) out.push_back(Take(name, file.stem().string(), std::move(*loaded.document)));
        return;
    }
    // Files with any other extension are skipped without a message.
    if (!EndsWith(file, ".img")) return;
    const LoadedImage image = LoadDiskImage(file);
    if (!image.image) return;
    for (const DocumentRow& r : image.image->Rows()) {
        if (r.kind != RowKind::Document) continue;
        ImageDocument doc = ReadImageDocument(*image.image, *r.slot);
        if (doc.read.bytes.empty()) continue;
        const std::string docName = U16ToUtf8(doc.name);
        if (wanted && docName != *wanted) continue;
        out.push_back(Take(name, docName, std::move(doc.document)));
        // With a wanted name, the first match in row order ends the search, so a later duplicate
        // name is never reached.
        if (wanted) return;
    }
}

}  // namespace

TypedPart PartOfBody(std::u16string_view body, bool black) {
    TypedPart part;
    // The body is wrapped in the screen's display frame and read back. Lines are split from the
    // paragraphs just read, so they must come after them.
    part.paragraphs = ReadRtf(DisplayRtf(body, FontNames{}, black)).paragraphs;
    part.lines = SplitIntoLines(part.paragraphs);
    return part;
}

TypedPage PageOfBodies(std::u16string_view text, std::u16string_view header, std::u16string_view footer) {
    TypedPage page;
    page.text = PartOfBody(text);
    page.header = PartOfBody(header);
    page.footer = PartOfBody(footer);
    return page;
}

fs::path SamplesFolder() { return fs::path(WP1_SOURCE_DIR) / "samples"; }

std::vector<SampleDocument> AllSampleDocuments() {
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code form ends the loop quietly on a missing or unreadable folder and returns no
    // documents. Entries that are not regular files are skipped.
    for (fs::directory_iterator it(SamplesFolder(), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) files.push_back(it->path());
    // All paths share one parent, so sorting them orders by file name.
    std::sort(files.begin(), files.end());
    std::vector<SampleDocument> out;
    for (const fs::path& file : files) LoadFrom(file, nullptr, out);
    return out;
}

SampleDocument LoadSampleDocument(const std::string& file, const std::string& document) {
    std::vector<SampleDocument> found;
    // An empty name passes no filter, so an image yields its first shown document.
    LoadFrom(SamplesFolder() / file, document.empty() ? nullptr : &document, found);
    if (found.empty()) throw std::runtime_error("sample document " + file + ":" + document + " not found");
    return std::move(found.front());
}

SampleDocument LoadDocumentFile(const fs::path& file) {
    std::vector<SampleDocument> found;
    // An ".img" path also works here and returns the image's first shown document.
    LoadFrom(file, nullptr, found);
    if (found.empty()) throw std::runtime_error("document file " + file.string() + " could not be shown");
    return std::move(found.front());
}

}  // namespace wp1::test
