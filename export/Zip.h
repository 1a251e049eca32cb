// Zip containers in memory, for the OpenDocument and Office Open XML writers.
// Entries keep their order; every entry carries the same fixed date, so the
// same entries give the same bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wp1 {

struct ZipEntry {
    std::string name;
    std::string data;
    bool stored = false;  // uncompressed (the OpenDocument "mimetype" entry)
};

// The archive's bytes; empty only when the zip library fails.
std::string ZipBytes(const std::vector<ZipEntry>& entries);

// The entries of an archive in its order (empty for bytes that are no zip).
std::vector<ZipEntry> UnzipBytes(std::string_view archive);

}  // namespace wp1
