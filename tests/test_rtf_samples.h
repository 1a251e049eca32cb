// The bundled sample documents as text streams, for the rich-text tests: each
// .wp1 file of samples/ and each document of each .img there, read the way the
// show-file flow reads them (extraction goes to a temporary folder).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/WP1convert.h"
#include "base/wbasic.h"
#include "export/ShowFile.h"

namespace wp1::test {

struct SampleStream {
    std::string name;
    std::vector<std::uint8_t> stream;
};

// Answers every question with Yes and keeps quiet.
class QuietUi final : public ShowFileUi {
public:
    bool AskYesNo(const std::u16string&) override { return true; }
    void Message(const std::u16string&) override {}
    void Error(const std::u16string&) override {}
};

inline std::vector<SampleStream> BundledSampleStreams() {
    namespace fs = std::filesystem;
    std::vector<SampleStream> out;
    const fs::path samples = fs::path(WP1_SOURCE_DIR) / "samples";
    std::error_code ec;
    if (!fs::is_directory(samples, ec)) return out;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path scratch = fs::temp_directory_path() / ("wp1_rtf_samples_" + std::to_string(stamp));
    fs::create_directories(scratch, ec);

    const ConversionOptions options;
    const OptionsHost host(options);
    QuietUi ui;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(samples, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string ext = file.extension().string();
        ConvertSession session(host, ui);
        session.SetExtractionFolder(scratch);
        if (ext == ".wp1") {
            if (session.FileListBox1Click(file).outcome == ShowOutcome::Shown)
                out.push_back({file.filename().string(), session.TextBuffer()});
        } else if (ext == ".img") {
            session.FileListBox1Click(file);
            const std::size_t rows = session.Page().lb_image.size();
            for (std::size_t row = 0; row < rows; ++row) {
                const DocumentRow r = session.Page().lb_image[row];
                if (r.kind != RowKind::Document || session.lb_imageClick(static_cast<int>(row)).outcome != ShowOutcome::Shown)
                    continue;
                out.push_back({file.filename().string() + ":" + U16ToUtf8(r.text), session.TextBuffer()});
            }
        }
    }
    fs::remove_all(scratch, ec);
    return out;
}

}  // namespace wp1::test
