/*
 * Runs the make_samples program into a temporary folder and checks that every file it writes
 * exists under samples/ and matches it byte for byte. At least five files must be written. The
 * output folder and its log are removed afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/ImageBuilder.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;

TEST(Samples, GeneratorStillWritesTheCommittedFilesByteForByte) {
    const fs::path out = fs::temp_directory_path() / "wp1_test_make_samples";
    // Removing the folder first keeps files left over from an earlier run from being compared.
    fs::remove_all(out);
    const std::string command =
        std::string(WP1_BINARY_DIR) + "/make_samples '" + out.string() + "' > '" + out.string() + ".log' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        const fs::path committed = fs::path(WP1_SOURCE_DIR) / "samples" / entry.path().filename();
        ASSERT_TRUE(fs::exists(committed)) << committed << " is not committed";
        // Comparing with == inside EXPECT_TRUE prints the path on a mismatch rather than two byte
        // vectors.
        EXPECT_TRUE(test::ReadFile(entry.path()) == test::ReadFile(committed))
            << committed << " differs from what tools/make_samples writes now";
        ++files;
    }
    EXPECT_GE(files, 5u);
    fs::remove_all(out);
    fs::remove(out.string() + ".log");
}

}  // namespace
}  // namespace wp1
