// Golden files: every bundled sample (disk images and document files under
// samples/) converted into all four output types with the default options, and
// compared byte for byte with tests/data/golden/<sample>/. Run with
// WP1_UPDATE_GOLDEN=1 to write the golden files anew after an intended change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "batch/Batch.h"
#include "image/DiskImage.h"
#include "test_export_support.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;

bool Updating() {
    const char* v = std::getenv("WP1_UPDATE_GOLDEN");
    return v && std::string(v) == "1";
}

std::vector<fs::path> Samples() {
    std::vector<fs::path> samples;
    const fs::path dir = fs::path(WP1_SOURCE_DIR) / "samples";
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file() && (HasExtension(it->path(), ".img") || HasExtension(it->path(), ".wp1")))
            samples.push_back(it->path());
    }
    std::sort(samples.begin(), samples.end());
    return samples;
}

// The sample's outputs, name relative to its output folder -> bytes.
std::map<std::string, std::string> Convert(const fs::path& sample, const fs::path& scratch) {
    BatchOptions options;
    options.writers = AllTypesWriters();
    BatchObserver quiet;  // damaged samples: what is written is compared
    const fs::path out = scratch / "out" / sample.filename();
    if (HasExtension(sample, ".img"))
        ConvertImageFile(sample, out, options, quiet);
    else
        ConvertDocumentFile(sample, out, options, quiet);
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (fs::directory_iterator it(out, ec), end; !ec && it != end; it.increment(ec))
        files[it->path().filename().string()] = test::ReadAll(it->path());
    return files;
}

std::map<std::string, std::string> Golden(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        files[it->path().filename().string()] = test::ReadAll(it->path());
    return files;
}

TEST(GoldenFiles, EverySampleInAllFourTypes) {
    const auto samples = Samples();
    if (samples.empty()) GTEST_SKIP() << "no samples under samples/ (tools/make_samples writes them)";
    const fs::path goldenRoot = fs::path(WP1_SOURCE_DIR) / "tests" / "data" / "golden";
    for (const fs::path& sample : samples) {
        test::TempDir scratch;
        const auto produced = Convert(sample, scratch.Path());
        const fs::path golden = goldenRoot / sample.filename();
        if (Updating()) {
            fs::remove_all(golden);
            if (produced.empty()) continue;
            fs::create_directories(golden);
            for (const auto& [name, bytes] : produced) test::WriteAll(golden / name, bytes);
            continue;
        }
        // No golden folder: nothing of the sample can be converted (an image
        // cut off inside its directory), and nothing may be written.
        const auto expected = Golden(golden);
        for (const auto& [name, bytes] : expected) {
            const auto it = produced.find(name);
            if (it == produced.end()) {
                ADD_FAILURE() << sample.filename() << ": " << name << " was not written";
                continue;
            }
            EXPECT_TRUE(it->second == bytes) << sample.filename() << ": " << name << " differs from "
                                             << (golden / name) << " (WP1_UPDATE_GOLDEN=1 rewrites it)";
        }
        for (const auto& [name, bytes] : produced) {
            EXPECT_TRUE(expected.contains(name)) << sample.filename() << ": unexpected output " << name;
        }
    }
}

}  // namespace
}  // namespace wp1
