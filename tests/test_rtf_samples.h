// The bundled sample documents as text streams, for the rich-text tests: each
// .wp1 file of samples/ and each document of each .img there, read in memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/wbasic.h"
#include "image/DiskImage.h"
#include "image/Document.h"

namespace wp1::test {

// One stream with its label: a .wp1 file is labelled by its file name, and an image document by
// "image.img:" followed by its directory row's text in UTF-8.
struct SampleStream {
    std::string name;
    std::vector<std::uint8_t> stream;
};

// Returns an empty list when samples/ is missing. The error_code overloads report filesystem
// failures instead of throwing. Paths are sorted so the order of streams does not follow the
// directory listing.
inline std::vector<SampleStream> BundledSampleStreams() {
    namespace fs = std::filesystem;
    std::vector<SampleStream> out;
    const fs::path samples = fs::path(WP1_SOURCE_DIR) / "samples";
    std::error_code ec;
    if (!fs::is_directory(samples, ec)) return out;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(samples, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string ext = file.extension().string();
        if (ext == ".wp1") {
            // A .wp1 file whose load yields no document is left out without a message.
            if (auto loaded = wp1::LoadDocumentFile(file); loaded.document)
                out.push_back({file.filename().string(), loaded.document->textStream});
        } else if (ext == ".img") {
            const LoadedImage loaded = LoadDiskImage(file);
            if (!loaded.image) continue;
            for (const DocumentRow& r : loaded.image->Rows()) {
                if (r.kind != RowKind::Document) continue;
                const ImageDocument doc = ReadImageDocument(*loaded.image, *r.slot);
                // Documents whose read produced no bytes are skipped, so every entry comes from
                // data actually read out of the image.
                if (doc.read.bytes.empty()) continue;
                out.push_back({file.filename().string() + ":" + U16ToUtf8(r.text), doc.document.textStream});
            }
        }
    }
    return out;
}

}  // namespace wp1::test
