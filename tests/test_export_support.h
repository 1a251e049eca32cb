// Small helpers of the export, batch and convert-command tests: a scratch
// folder that is removed again, and whole-file reads.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "support/ScratchDir.h"

namespace wp1::test {

// A scratch folder with a name of its own, so tests need not invent one.
class TempDir : public ScratchDir {
public:
    TempDir() : ScratchDir(UniqueName()) {}

private:
    static std::string UniqueName() {
        static std::atomic<unsigned> counter{0};
        return "export_" + std::to_string(std::random_device{}()) + "_" + std::to_string(counter++);
    }
};

inline std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace wp1::test
