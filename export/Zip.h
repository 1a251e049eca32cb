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
    bool stored = true;  // as read back (tests/support/Unzip.h): false when the archive deflated the entry
};

// The archive's bytes; empty only for an entry without a name or an archive
// beyond 4 GiB.
std::string ZipBytes(const std::vector<ZipEntry>& entries);

}  // namespace wp1
