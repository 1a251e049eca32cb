// Zip containers in memory, for the OpenDocument and Office Open XML writers.
// Entries keep their order; every entry carries the same fixed date, so the
// same entries give the same bytes. Entries are stored, not deflated: a
// document's parts are a few dozen KiB at most, and deflating them would cost
// more than writing the whole document does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wp1 {

struct ZipEntry {
    std::string name;
    std::string data;
    bool stored = true;  // as read back: false when the archive deflated the entry
};

// The archive's bytes; empty only when the zip library fails.
std::string ZipBytes(const std::vector<ZipEntry>& entries);

// The entries of an archive in its order (empty for bytes that are no zip).
std::vector<ZipEntry> UnzipBytes(std::string_view archive);

}  // namespace wp1
