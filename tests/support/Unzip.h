// Reading zip archives back, for the tests of the OpenDocument and Office
// Open XML writers; libzip does the reading, so what our own writer makes is
// checked by another implementation of the format.
#pragma once

#include <string_view>
#include <vector>

#include "export/Zip.h"

namespace wp1 {

// The entries of an archive in its order (empty for bytes that are no zip).
std::vector<ZipEntry> UnzipBytes(std::string_view archive);

}  // namespace wp1
