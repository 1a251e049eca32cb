// The disk image files of a folder, in the order people number them.
#pragma once

#include <filesystem>
#include <vector>

namespace wp1 {

// The disk images of a folder (".img" in any letter case), in natural order
// (d1, d2, d10).
std::vector<std::filesystem::path> ImagesInFolder(const std::filesystem::path& folder);

// True when a comes before b in natural order: runs of digits compare by
// their value, the rest by character.
bool NaturalLess(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace wp1
