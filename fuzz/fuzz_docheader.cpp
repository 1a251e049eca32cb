// A document file of arbitrary bytes through the show steps: header record
// (a short input leaves the rest 0), tab area, text stream up to the end
// mark, the four conversions with a converter of its own, and the layout
// summary.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "convert/DocumentConversion.h"
#include "image/Document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const wp1::Document doc = wp1::ParseDocument(std::span<const std::uint8_t>(data, size));
    if (doc.textStream.empty()) std::abort();  // an empty stream always gets its 0 byte
    static const wp1::ConversionOptions options;
    const wp1::DocumentConversion conversion = wp1::ConvertDocument(doc, options);
    if (conversion.lineKinds.size() != conversion.lineNumbers.size()) std::abort();
    const auto summary = wp1::MakeLayoutSummary(doc.header, conversion.lineKinds.size(), conversion.state.Cpi);
    if (summary.linesPerPage > 255) std::abort();
    return 0;
}
